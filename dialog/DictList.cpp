#include "dialog/DictList.h"

#include <algorithm>
#include <cstring>

#include "kit/app/Message.h"
#include "kit/interface/Window.h"
#include "kit/support/MacRoman.h"

namespace {

const rgb_color kSelectedRow = {180, 180, 180, 255};

} // namespace

DictList::DictList(BRect frame, const char* name)
	: BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	  rowCount(std::max(int32(0), int32(frame.Height()) / int32(kDictRowHeight))),
	  rows(size_t(rowCount)),
	  shownRows(size_t(rowCount))
{
}

DictList::~DictList() = default;

void DictList::AttachedToWindow()
{
	SetTarget(Window());
	BView::AttachedToWindow();
}

void DictList::SetSelectionMessage(BMessage* message)
{
	selectionMessage.reset(message);
}

void DictList::SetInvocationMessage(BMessage* message)
{
	invocationMessage.reset(message);
}

void DictList::SetText(const char* text)
{
	if (text == nullptr)
		return;
	const char* at = text;
	bool ended = false;
	for (int32 i = 0; i < rowCount; i++) {
		DictRowText& row = rows[size_t(i)];
		row.Clear();
		if (!ended) {
			const char* end = strchr(at, '\n');
			if (end == nullptr) {
				end = at + strlen(at);
				ended = true;
			}
			row.Assign(at, size_t(end - at));
			at = ended ? end : end + 1;
		}
		shownRows[size_t(i)] = MacRomanToUtf8(row.String());
	}
	Invalidate();
}

const char* DictList::WordAt(int32 index) const
{
	if (index < 0 || index >= rowCount)
		return "";
	return rows[size_t(index)].String();
}

std::string DictList::WordTextAt(int32 index) const
{
	if (index < 0 || index >= rowCount)
		return std::string();
	return shownRows[size_t(index)];
}

const char* DictList::SelectedWord() const
{
	return hasSelection ? WordAt(selectedIndex) : nullptr;
}

void DictList::Deselect()
{
	if (!hasSelection)
		return;
	hasSelection = false;
	Invalidate();
	SendSelectionNotice();
}

void DictList::MoveSelection(int32 delta)
{
	bool wasSelected = hasSelection;
	selectedIndex += delta;
	if (selectedIndex < 0 || selectedIndex >= rowCount) {
		selectedIndex = -1;
		hasSelection = false;
		if (wasSelected)
			SendSelectionNotice();
	}
}

int32 DictList::HitRow(BPoint where) const
{
	if (rowCount == 0)
		return -1;
	float top = Bounds().top;
	if (where.y < top)
		return 0;
	int32 row = int32((where.y - top) / kDictRowHeight);
	return std::min(row, rowCount - 1);
}

BRect DictList::RowFrame(int32 index) const
{
	float top = kDictRowHeight * float(index);
	return BRect(0, top, Bounds().right - 1, top + kDictRowHeight);
}

int32 DictList::HighlightedRow() const
{
	if (tracking)
		return trackedRow;
	return hasSelection ? selectedIndex : -1;
}

void DictList::Draw(BRect)
{
	int32 highlighted = HighlightedRow();
	for (int32 i = 0; i < rowCount; i++)
		DrawRow(i, i == highlighted);
}

void DictList::DrawRow(int32 index, bool highlighted)
{
	rgb_color low = LowColor();
	if (highlighted)
		SetLowColor(kSelectedRow);
	FillRect(RowFrame(index), B_SOLID_LOW);
	DrawString(shownRows[size_t(index)].c_str(), BPoint(4, kDictRowHeight * float(index) + 11));
	if (highlighted)
		SetLowColor(low);
}

void DictList::MouseDown(BPoint where)
{
	int32 clicks = 1;
	if (BMessage* message = Window() != nullptr ? Window()->CurrentMessage() : nullptr)
		message->FindInt32("clicks", &clicks);
	// The display counts the presses of the window that follow each other
	// within the double-click interval; the press before this one must have
	// been on this list too.
	trackingDoubleClick = clicks >= 2 && lastClicks == clicks - 1;
	lastClicks = clicks;
	trackedRow = hasSelection ? selectedIndex : -1;
	tracking = true;
	MouseMoved(where, B_INSIDE_VIEW, nullptr);
}

void DictList::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!tracking)
		return;
	int32 hit = HitRow(where);
	if (hit == trackedRow)
		return;
	if (trackedRow >= 0)
		Invalidate(RowFrame(trackedRow));
	trackedRow = hit;
	if (hit >= 0)
		Invalidate(RowFrame(hit));
}

void DictList::MouseUp(BPoint where)
{
	if (!tracking)
		return;
	MouseMoved(where, B_INSIDE_VIEW, nullptr);
	tracking = false;
	if (trackedRow < 0)
		return; // a list without rows
	hasSelection = true;
	selectedIndex = trackedRow;
	if (trackingDoubleClick)
		SendInvocationNotice();
	else
		SendSelectionNotice();
}

void DictList::SendSelectionNotice()
{
	if (selectionMessage == nullptr)
		return;
	BMessage notice(*selectionMessage);
	notice.AddPointer("source", this);
	notice.AddInt32("index", selectedIndex);
	notice.AddBool("isSelected", hasSelection);
	Invoke(&notice);
}

void DictList::SendInvocationNotice()
{
	if (invocationMessage == nullptr)
		return;
	BMessage notice(*invocationMessage);
	notice.AddPointer("source", this);
	notice.AddInt32("index", selectedIndex);
	Invoke(&notice);
}
