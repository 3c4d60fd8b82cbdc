#include "dialog/DictView.h"

#include <algorithm>

#include "dialog/BackgroundView.h"
#include "dialog/DictList.h"
#include "dialog/DictListing.h"
#include "dialog/DictScrollBars.h"

namespace {

const rgb_color kFrame = {160, 160, 160, 255};
constexpr float kBar = 14;

} // namespace

DictView::DictView(BRect frame, const char* name)
	: BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
{
	// The bars name this view as their target only so that the mouse wheel
	// over the rows turns them; they never scroll it.
	BRect b = Bounds();
	vertScroll = new DictVertScroll(this, BRect(b.right - kBar, b.top, b.right, b.bottom - kBar), "VertScroll",
		this, 0, 100, B_VERTICAL);
	horzScroll = new DictHorzScroll(this, BRect(b.left, b.bottom - kBar, b.right - kBar, b.bottom), "HorzScroll",
		this, 0, 100, B_HORIZONTAL);
	list = new DictList(BRect(b.left + 1, b.top + 1, b.right - kBar, b.bottom - kBar), "ListView");
	AddChild(vertScroll);
	AddChild(horzScroll);
	AddChild(new BackgroundView(BRect(b.right - kBar, b.bottom - kBar, b.right, b.bottom), "Corner",
		B_FOLLOW_LEFT | B_FOLLOW_TOP, 0));
	AddChild(list);
}

DictView::~DictView() = default;

void DictView::AttachedToWindow()
{
	BView::AttachedToWindow();
	SetDictLookupView(this);
}

void DictView::DetachedFromWindow()
{
	ClearDictLookupView(this);
	BView::DetachedFromWindow();
}

void DictView::Draw(BRect updateRect)
{
	BView::Draw(updateRect);
	SetHighColor(kFrame);
	StrokeRect(Bounds());
	Flush();
}

void DictView::MouseDown(BPoint where)
{
	BView::MouseDown(where);
}

void DictView::SetContent(const char* text)
{
	contentText = text != nullptr ? text : "";
	list->SetText(contentText->c_str());
	UpdateScrollBars();
}

void DictView::UpdateScrollBars()
{
	updatingScrollBars = true;
	// The thumbs show how much of the page, and of the dictionary, is in view.
	float words = float(dictScroll.wordsInPageValue) + 1;
	vertScroll->SetProportion(std::min(1.0f, float(RowCount()) / words));
	horzScroll->SetProportion(1 / (float(dictScroll.lastEntry) + 1));
	vertScroll->SetRange(0, dictScroll.wordsInPageValue);
	vertScroll->SetValue(dictScroll.firstShownIndex);
	horzScroll->SetRange(0, dictScroll.lastEntry);
	horzScroll->SetValue(dictScroll.currentPageNumber);
	updatingScrollBars = false;
}

const char* DictView::ContentText() const
{
	return contentText ? contentText->c_str() : nullptr;
}

int32 DictView::RowCount() const
{
	return list->RowCount();
}
