#include "kit/interface/ListView.h"

#include <algorithm>
#include <cmath>

#include "kit/app/Message.h"
#include "kit/interface/ListItem.h"
#include "kit/interface/ScrollBar.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW), fListType(type)
{
	SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
}

BListView::~BListView()
{
	delete fSelectionMessage;
}

void BListView::AttachedToWindow()
{
	if (!Messenger().IsValid())
		SetTarget(Window());
	BView::AttachedToWindow();
	FixupScrollBar();
}

// Items

float BListView::TopOf(int32 index) const
{
	size_t wanted = size_t(std::clamp(index, int32(0), CountItems()));
	if (fTops.size() != fItems.size() + 1)
		fTops.resize(fItems.size() + 1);
	if (fTopsValid == 0) {
		fTops[0] = 0;
		fTopsValid = 1;
	}
	for (size_t i = fTopsValid; i <= wanted; i++)
		fTops[i] = fTops[i - 1] + fItems[i - 1]->Height();
	fTopsValid = std::max(fTopsValid, wanted + 1);
	return fTops[wanted];
}

void BListView::ItemsChanged(int32 from)
{
	fTopsValid = std::min(fTopsValid, size_t(std::max(from, int32(0))) + 1);
	if (fAnchor >= CountItems())
		fAnchor = -1;
	FixupScrollBar();
}

bool BListView::AddItem(BListItem* item)
{
	return AddItem(item, CountItems());
}

bool BListView::AddItem(BListItem* item, int32 index)
{
	return AddList(std::vector<BListItem*>{item}, index);
}

bool BListView::AddList(const std::vector<BListItem*>& items)
{
	return AddList(items, CountItems());
}

bool BListView::AddList(const std::vector<BListItem*>& items, int32 index)
{
	if (index < 0 || index > CountItems())
		return false;
	for (BListItem* item : items) {
		if (item == nullptr)
			return false;
	}
	BFont font;
	GetFont(&font);
	for (BListItem* item : items)
		item->Update(this, &font);
	fItems.insert(fItems.begin() + index, items.begin(), items.end());
	if (fAnchor >= index)
		fAnchor += int32(items.size());
	ItemsChanged(index);
	Invalidate(BRect(Bounds().left, TopOf(index), Bounds().right, Bounds().bottom));
	return true;
}

BListItem* BListView::RemoveItem(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item != nullptr)
		RemoveItems(index, 1);
	return item;
}

bool BListView::RemoveItem(BListItem* item)
{
	return RemoveItem(IndexOf(item)) != nullptr;
}

bool BListView::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	if (count == 0)
		return true;
	bool hadSelection = false;
	for (int32 i = index; i < index + count; i++) {
		hadSelection = hadSelection || fItems[size_t(i)]->IsSelected();
		fItems[size_t(i)]->Deselect();
	}
	Invalidate(BRect(Bounds().left, TopOf(index), Bounds().right, Bounds().bottom));
	fItems.erase(fItems.begin() + index, fItems.begin() + index + count);
	if (fAnchor >= index + count)
		fAnchor -= count;
	else if (fAnchor >= index)
		fAnchor = -1;
	ItemsChanged(index);
	if (hadSelection)
		SendSelection();
	return true;
}

void BListView::MakeEmpty()
{
	RemoveItems(0, CountItems());
}

BListItem* BListView::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[size_t(index)];
}

int32 BListView::IndexOf(const BListItem* item) const
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	return found != fItems.end() ? int32(found - fItems.begin()) : -1;
}

int32 BListView::IndexOf(BPoint point) const
{
	if (fItems.empty() || point.y < 0 || point.y >= TopOf(CountItems()))
		return -1;
	auto first = fTops.begin();
	auto last = first + CountItems(); // the tops of the items only
	return int32(std::upper_bound(first, last, std::floor(point.y)) - first) - 1;
}

BRect BListView::ItemFrame(int32 index) const
{
	if (ItemAt(index) == nullptr)
		return BRect();
	BRect bounds = Bounds();
	float top = TopOf(index);
	return BRect(bounds.left, top, bounds.right, TopOf(index + 1) - 1);
}

void BListView::InvalidateItem(int32 index)
{
	BRect frame = ItemFrame(index);
	if (frame.IsValid())
		Invalidate(frame);
}

// Selection

bool BListView::SetSelection(int32 from, int32 to, bool extend)
{
	if (from > to)
		std::swap(from, to);
	from = std::max(from, int32(0));
	to = std::min(to, CountItems() - 1);
	if (from > to)
		return false;
	if (fListType == B_SINGLE_SELECTION_LIST) {
		from = to;
		extend = false;
	}
	bool changed = false;
	// Only the selected items are looked at outside the range, so a
	// selection in a long list costs what it changes.
	if (!extend) {
		for (int32 i = CurrentSelection(); i >= 0 && i < CountItems(); i++) {
			BListItem* item = fItems[size_t(i)];
			if (item->IsSelected() && (i < from || i > to)) {
				item->Deselect();
				InvalidateItem(i);
				changed = true;
			}
			if (fListType == B_SINGLE_SELECTION_LIST && i > to)
				break;
		}
	}
	for (int32 i = from; i <= to; i++) {
		if (!fItems[size_t(i)]->IsSelected()) {
			fItems[size_t(i)]->Select();
			InvalidateItem(i);
			changed = true;
		}
	}
	fAnchor = to;
	return changed;
}

void BListView::Select(int32 index, bool extend)
{
	Select(index, index, extend);
}

void BListView::Select(int32 from, int32 to, bool extend)
{
	if (from < 0 || to < 0 || from >= CountItems() || to >= CountItems())
		return;
	if (SetSelection(from, to, extend))
		SendSelection();
}

void BListView::Deselect(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item == nullptr || !item->IsSelected())
		return;
	item->Deselect();
	InvalidateItem(index);
	SendSelection();
}

void BListView::DeselectAll()
{
	bool changed = false;
	for (int32 i = CurrentSelection(); i >= 0; i = CurrentSelection()) {
		fItems[size_t(i)]->Deselect();
		InvalidateItem(i);
		changed = true;
	}
	if (changed)
		SendSelection();
}

bool BListView::IsItemSelected(int32 index) const
{
	BListItem* item = ItemAt(index);
	return item != nullptr && item->IsSelected();
}

int32 BListView::CurrentSelection(int32 index) const
{
	if (index < 0)
		return -1;
	int32 seen = 0;
	for (size_t i = 0; i < fItems.size(); i++) {
		if (fItems[i]->IsSelected() && seen++ == index)
			return int32(i);
	}
	return -1;
}

void BListView::SelectionChanged() {}

void BListView::SendSelection()
{
	SelectionChanged();
	if (fSelectionMessage != nullptr)
		Invoke(fSelectionMessage);
}

void BListView::ScrollToSelection()
{
	BRect frame = ItemFrame(CurrentSelection());
	if (!frame.IsValid())
		return;
	BRect bounds = Bounds();
	if (frame.top < bounds.top)
		ScrollTo(bounds.left, frame.top);
	else if (frame.bottom > bounds.bottom)
		ScrollTo(bounds.left, std::max(0.0f, frame.bottom - bounds.Height()));
}

void BListView::SetListType(list_view_type type)
{
	if (type == fListType)
		return;
	fListType = type;
	if (type == B_SINGLE_SELECTION_LIST) {
		int32 first = CurrentSelection();
		if (first >= 0 && CurrentSelection(1) >= 0)
			Select(first);
	}
}

void BListView::SetSelectionMessage(BMessage* message)
{
	if (message == fSelectionMessage)
		return;
	delete fSelectionMessage;
	fSelectionMessage = message;
}

uint32 BListView::SelectionCommand() const
{
	return fSelectionMessage != nullptr ? fSelectionMessage->what : 0;
}

status_t BListView::Invoke(BMessage* message)
{
	BMessage* model = message != nullptr ? message : Message();
	if (model == nullptr)
		return B_BAD_VALUE;
	BMessage copy(*model);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	for (int32 i = 0; i < CountItems(); i++) {
		if (fItems[size_t(i)]->IsSelected())
			copy.AddInt32("index", i);
	}
	return BInvoker::Invoke(&copy);
}

// Drawing

void BListView::Draw(BRect updateRect)
{
	if (fItems.empty())
		return;
	TopOf(CountItems());
	int32 first = IndexOf(BPoint(0, std::max(0.0f, updateRect.top)));
	if (first < 0)
		return; // the update lies below the last item
	for (int32 i = first; i < CountItems() && fTops[size_t(i)] <= updateRect.bottom; i++)
		fItems[size_t(i)]->DrawItem(this, ItemFrame(i), true);
}

// Input

void BListView::MouseDown(BPoint where)
{
	int32 index = IndexOf(where);
	if (IsNavigableNow() && !IsFocus())
		MakeFocus(true);
	if (index < 0)
		return;
	int32 clicks = 1;
	int32 modifiers = 0;
	if (BMessage* message = Window() != nullptr ? Window()->CurrentMessage() : nullptr) {
		message->FindInt32("clicks", &clicks);
		message->FindInt32("modifiers", &modifiers);
	}
	if (clicks >= 2 && IsItemSelected(index)) {
		Invoke();
		return;
	}
	if (fListType == B_MULTIPLE_SELECTION_LIST && (uint32(modifiers) & B_SHIFT_KEY) != 0 && fAnchor >= 0) {
		int32 anchor = fAnchor;
		if (SetSelection(anchor, index, true))
			SendSelection();
		fAnchor = anchor;
		return;
	}
	if (fListType == B_MULTIPLE_SELECTION_LIST && (uint32(modifiers) & B_COMMAND_KEY) != 0) {
		if (IsItemSelected(index))
			Deselect(index);
		else
			Select(index, true);
		return;
	}
	Select(index);
	fTracking = fListType == B_SINGLE_SELECTION_LIST;
}

void BListView::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!fTracking || fItems.empty())
		return;
	BRect bounds = Bounds();
	where.y = std::clamp(where.y, bounds.top, bounds.bottom);
	int32 index = IndexOf(where);
	if (index < 0)
		index = CountItems() - 1; // below the last item
	if (!IsItemSelected(index))
		Select(index);
}

void BListView::MouseUp(BPoint)
{
	fTracking = false;
}

int32 BListView::PageItems() const
{
	float row = fItems.empty() ? 1 : std::max(1.0f, fItems.front()->Height());
	return std::max(int32(1), int32((Bounds().Height() + 1) / row) - 1);
}

void BListView::MoveSelectionTo(int32 index)
{
	if (fItems.empty())
		return;
	Select(std::clamp(index, int32(0), CountItems() - 1));
	ScrollToSelection();
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
	int32 current = fAnchor >= 0 && IsItemSelected(fAnchor) ? fAnchor : CurrentSelection();
	switch (numBytes == 1 ? bytes[0] : 0) {
	case B_UP_ARROW:
		MoveSelectionTo(current < 0 ? 0 : current - 1);
		break;
	case B_DOWN_ARROW:
		MoveSelectionTo(current < 0 ? 0 : current + 1);
		break;
	case B_PAGE_UP:
		MoveSelectionTo(current < 0 ? 0 : current - PageItems());
		break;
	case B_PAGE_DOWN:
		MoveSelectionTo(current < 0 ? 0 : current + PageItems());
		break;
	case B_HOME:
		MoveSelectionTo(0);
		break;
	case B_END:
		MoveSelectionTo(CountItems() - 1);
		break;
	case B_ENTER:
	case B_SPACE:
		if (current >= 0)
			Invoke();
		break;
	default:
		BView::KeyDown(bytes, numBytes);
		break;
	}
}

void BListView::FrameResized(float, float)
{
	FixupScrollBar();
}

void BListView::FixupScrollBar()
{
	BScrollBar* bar = ScrollBar(B_VERTICAL);
	if (bar == nullptr)
		return;
	float total = TopOf(CountItems());
	float visible = Bounds().Height() + 1;
	float row = fItems.empty() ? 13 : std::max(1.0f, fItems.front()->Height());
	bar->SetRange(0, std::max(0.0f, total - visible));
	bar->SetProportion(total > 0 ? std::min(1.0f, visible / total) : 1);
	bar->SetSteps(row, std::max(row, visible - row));
}
