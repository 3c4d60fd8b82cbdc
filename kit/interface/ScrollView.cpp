#include "kit/interface/ScrollView.h"

#include "kit/interface/ScrollBar.h"

namespace {

BRect FrameAround(BView* target, bool horizontal, bool vertical, border_style border)
{
	BRect frame = target != nullptr ? target->Frame() : BRect(0, 0, 0, 0);
	float size = BScrollView::BorderSize(border);
	frame.InsetBy(-size, -size);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}

} // namespace

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags, bool horizontal,
	bool vertical, border_style border)
	: BView(FrameAround(target, horizontal, vertical, border), name, resizingMode,
		flags | B_WILL_DRAW | B_FRAME_EVENTS),
	  fTarget(target), fBorder(border)
{
	float size = BorderSize(border);
	BRect bounds = Bounds();
	if (target != nullptr) {
		target->MoveTo(size, size);
		target->SetResizingMode(B_FOLLOW_ALL_SIDES);
		AddChild(target);
	}
	float barsBottom = bounds.bottom - size - (horizontal ? B_H_SCROLL_BAR_HEIGHT : 0);
	float barsRight = bounds.right - size - (vertical ? B_V_SCROLL_BAR_WIDTH : 0);
	if (vertical) {
		fVertical = new BScrollBar(BRect(barsRight + 1, size, bounds.right - size, barsBottom), "_VSB_", target, 0,
			0, B_VERTICAL);
		fVertical->SetResizingMode(B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM);
		AddChild(fVertical);
	}
	if (horizontal) {
		fHorizontal = new BScrollBar(BRect(size, barsBottom + 1, barsRight, bounds.bottom - size), "_HSB_", target,
			0, 0, B_HORIZONTAL);
		fHorizontal->SetResizingMode(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
		AddChild(fHorizontal);
	}
}

BScrollView::~BScrollView() = default;

float BScrollView::BorderSize(border_style border)
{
	switch (border) {
	case B_FANCY_BORDER:
		return 2;
	case B_PLAIN_BORDER:
		return 1;
	default:
		return 0;
	}
}

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVertical : fHorizontal;
}

void BScrollView::AttachedToWindow()
{
	if (Parent() != nullptr)
		SetViewColor(Parent()->ViewColor());
	BView::AttachedToWindow();
}

void BScrollView::Draw(BRect)
{
	BRect bounds = Bounds();
	switch (fBorder) {
	case B_FANCY_BORDER:
		SetHighColor(make_color(152, 152, 152));
		StrokeLine(bounds.LeftBottom(), bounds.LeftTop());
		StrokeLine(bounds.LeftTop(), bounds.RightTop());
		SetHighColor(make_color(255, 255, 255));
		StrokeLine(bounds.RightTop() + BPoint(0, 1), bounds.RightBottom());
		StrokeLine(bounds.RightBottom(), bounds.LeftBottom() + BPoint(1, 0));
		SetHighColor(make_color(96, 96, 96));
		StrokeRect(bounds.InsetByCopy(1, 1));
		break;
	case B_PLAIN_BORDER:
		SetHighColor(make_color(152, 152, 152));
		StrokeRect(bounds);
		break;
	case B_NO_BORDER:
		break;
	}
}

void BScrollView::FrameResized(float, float)
{
	Invalidate();
}
