#include "dialog/WordFields.h"

#include "dialog/DialogMessages.h"
#include "kit/app/Looper.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/Window.h"

ErrorTextView::ErrorTextView(BRect frame, const char* name, const char* text)
	: BStringView(frame, name, text, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
{
}

void ErrorTextView::MouseDown(BPoint)
{
	if (Window() == nullptr)
		return;
	auto* replace = dynamic_cast<BTextView*>(Window()->FindView("ReplaceText"));
	if (replace == nullptr)
		return;
	replace->SetText(Text());
	replace->MakeFocus(true);
	replace->SelectAll();
}

ContextView::ContextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags)
	: BTextView(frame, name, textRect, resizingMode, flags)
{
	MakeEditable(false);
	MakeSelectable(false);
}

void ContextView::Draw(BRect updateRect)
{
	BTextView::Draw(updateRect);
	int32 start = 0;
	int32 finish = 0;
	GetSelection(&start, &finish);
	if (start < finish)
		Highlight(start, finish);
}

MyEntryTextView::MyEntryTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
	uint32 flags)
	: BTextView(frame, name, textRect, resizingMode, flags)
{
}

namespace {

void StrokeRing(BView* view, BRect r, rgb_color topLeft, rgb_color bottomRight)
{
	view->SetHighColor(topLeft);
	view->StrokeLine(BPoint(r.left, r.top), BPoint(r.left, r.bottom));
	view->StrokeLine(BPoint(r.left, r.top), BPoint(r.right, r.top));
	view->SetHighColor(bottomRight);
	view->StrokeLine(BPoint(r.left, r.bottom), BPoint(r.right, r.bottom));
	view->StrokeLine(BPoint(r.right, r.top), BPoint(r.right, r.bottom));
}

} // namespace

void MyEntryTextView::Draw(BRect updateRect)
{
	BRect r = Bounds();
	const rgb_color high = HighColor();
	StrokeRing(this, r, make_color(191, 191, 191), make_color(235, 235, 235));
	r.InsetBy(1, 1);
	StrokeRing(this, r, make_color(141, 141, 141), make_color(216, 216, 216));
	r.InsetBy(1, 1);
	if (IsFocus()) {
		r.InsetBy(1, 1);
		StrokeRing(this, r, make_color(0, 0, 255), make_color(0, 0, 255));
	}
	SetHighColor(high);
	BTextView::Draw(updateRect);
}

void MyEntryTextView::KeyDown(const char* bytes, int32 numBytes)
{
	switch (uint8(bytes[0])) {
		case B_TAB:
			BView::KeyDown(bytes, numBytes);
			break;
		case B_BACKSPACE:
		case B_LEFT_ARROW:
		case B_RIGHT_ARROW:
		case B_DELETE:
			BTextView::KeyDown(bytes, numBytes);
			break;
		default:
			if (TextLength() < kMaxTypedBytes)
				BTextView::KeyDown(bytes, numBytes);
			break;
	}
}

void MyEntryTextView::MakeFocus(bool focus)
{
	Invalidate();
	BTextView::MakeFocus(focus);
}

ReplaceTextView::ReplaceTextView(BLooper* owner, BRect frame, const char* name, BRect textRect,
	uint32 resizingMode, uint32 flags)
	: MyEntryTextView(frame, name, textRect, resizingMode, flags), fOwner(owner)
{
}

void ReplaceTextView::KeyDown(const char* bytes, int32 numBytes)
{
	BTextView::KeyDown(bytes, numBytes);
	if (fOwner != nullptr)
		fOwner->PostMessage(MSG_REPLACE_EDITED);
}
