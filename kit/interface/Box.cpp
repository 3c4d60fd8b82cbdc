#include "kit/interface/Box.h"

#include <cmath>

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS), fBorder(border)
{
	SetFont(be_bold_font);
}

BBox::~BBox() = default;

void BBox::AttachedToWindow()
{
	if (Parent() != nullptr)
		SetViewColor(Parent()->ViewColor());
	SetLowColor(ViewColor());
	BView::AttachedToWindow();
}

void BBox::Draw(BRect)
{
	BRect bounds = Bounds();
	font_height fh;
	GetFontHeight(&fh);
	float ascent = std::ceil(fh.ascent);
	float lineY = bounds.top;
	if (fHasLabel)
		lineY = bounds.top + std::floor(ascent / 2);
	BRect frame(bounds.left, lineY, bounds.right, bounds.bottom);
	switch (fBorder) {
	case B_FANCY_BORDER:
		SetHighColor(make_color(152, 152, 152));
		StrokeRect(BRect(frame.left, frame.top, frame.right - 1, frame.bottom - 1));
		SetHighColor(make_color(255, 255, 255));
		StrokeLine(BPoint(frame.left + 1, frame.top + 1), BPoint(frame.right - 2, frame.top + 1));
		StrokeLine(BPoint(frame.left + 1, frame.top + 1), BPoint(frame.left + 1, frame.bottom - 2));
		StrokeLine(BPoint(frame.right, frame.top), BPoint(frame.right, frame.bottom));
		StrokeLine(BPoint(frame.left, frame.bottom), BPoint(frame.right, frame.bottom));
		break;
	case B_PLAIN_BORDER:
		SetHighColor(make_color(152, 152, 152));
		StrokeRect(frame);
		break;
	case B_NO_BORDER:
		break;
	}
	if (fHasLabel && !fLabel.empty()) {
		float width = StringWidth(fLabel.c_str());
		SetHighColor(ViewColor());
		FillRect(BRect(bounds.left + 6, bounds.top, bounds.left + 10 + width + 2, bounds.top + ascent + 1));
		SetHighColor(make_color(0, 0, 0));
		DrawString(fLabel.c_str(), BPoint(bounds.left + 9, bounds.top + ascent - 1));
	}
}

void BBox::FrameResized(float, float)
{
	Invalidate();
}

void BBox::SetLabel(const char* label)
{
	fHasLabel = label != nullptr;
	fLabel = label != nullptr ? label : "";
	Invalidate();
}

void BBox::SetBorder(border_style border)
{
	fBorder = border;
	Invalidate();
}
