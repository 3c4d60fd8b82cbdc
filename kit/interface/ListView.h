#pragma once

// BListView: a column of BListItems, one of which (or, in a multiple
// selection list, several) may be selected.
//
// Changing the selection, by the user or the program, calls
// SelectionChanged and sends the selection message; a double click on the
// selected item, Enter or Space invokes the list (the invocation message,
// BInvoker's own). Both copies carry "when" (int64), "source" (pointer to
// the list) and "index" (int32, once per selected item, first to last). The
// list targets its window unless given another target.
//
// The keys: up and down move the selection by one item, Page Up and Page
// Down by a page, Home and End to the first and the last item. The list
// keeps the tops of its items, so drawing and hit testing touch only the
// rows in view, however long the list. A vertical scroll bar targeting the
// list is kept at the range and proportion of the items.
//
// The list does not own its items (see ListItem.h); removing items reads
// them, so they are deleted after they left the list. Like every view it is
// used on its window's thread or with the window locked.

#include <vector>

#include "kit/app/Invoker.h"
#include "kit/interface/View.h"

class BListItem;

enum list_view_type {
	B_SINGLE_SELECTION_LIST,
	B_MULTIPLE_SELECTION_LIST,
};

class BListView : public BView, public BInvoker {
public:
	BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	~BListView() override;

	// Items. Adding fails (false) for a null item or an index outside 0 to
	// CountItems(); an item is in at most one list, once.
	virtual bool AddItem(BListItem* item);
	virtual bool AddItem(BListItem* item, int32 index);
	virtual bool AddList(const std::vector<BListItem*>& items);
	virtual bool AddList(const std::vector<BListItem*>& items, int32 index);
	virtual bool RemoveItem(BListItem* item);
	virtual BListItem* RemoveItem(int32 index); // null when there is none
	virtual bool RemoveItems(int32 index, int32 count);
	virtual void MakeEmpty();
	int32 CountItems() const { return int32(fItems.size()); }
	bool IsEmpty() const { return fItems.empty(); }
	BListItem* ItemAt(int32 index) const;
	BListItem* FirstItem() const { return ItemAt(0); }
	BListItem* LastItem() const { return ItemAt(CountItems() - 1); }
	int32 IndexOf(const BListItem* item) const;
	int32 IndexOf(BPoint point) const; // the item under a point of the view, or -1
	bool HasItem(const BListItem* item) const { return IndexOf(item) >= 0; }
	BRect ItemFrame(int32 index) const;
	void InvalidateItem(int32 index);

	// Selection. `extend` adds to the selection of a multiple selection list.
	void Select(int32 index, bool extend = false);
	void Select(int32 from, int32 to, bool extend = false);
	void Deselect(int32 index);
	void DeselectAll();
	bool IsItemSelected(int32 index) const;
	// The index-th selected item's index, first to last; -1 past the end.
	int32 CurrentSelection(int32 index = 0) const;
	void ScrollToSelection();
	virtual void SelectionChanged();

	void SetListType(list_view_type type);
	list_view_type ListType() const { return fListType; }

	// The list owns the selection message (null: none).
	virtual void SetSelectionMessage(BMessage* message);
	BMessage* SelectionMessage() const { return fSelectionMessage; }
	uint32 SelectionCommand() const;
	virtual void SetInvocationMessage(BMessage* message) { SetMessage(message); }
	BMessage* InvocationMessage() const { return Message(); }
	uint32 InvocationCommand() const { return Command(); }

	status_t Invoke(BMessage* message = nullptr) override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void FrameResized(float width, float height) override;

private:
	float TopOf(int32 index) const; // the top of an item; CountItems() gives the bottom of all
	void ItemsChanged(int32 from); // tops from `from` on are stale
	void FixupScrollBar();
	bool SetSelection(int32 from, int32 to, bool extend); // true when it changed
	void SendSelection();
	void MoveSelectionTo(int32 index);
	int32 PageItems() const;

	std::vector<BListItem*> fItems;
	mutable std::vector<float> fTops; // fTops[i]: top of item i, valid below fTopsValid
	mutable size_t fTopsValid = 0;
	list_view_type fListType;
	BMessage* fSelectionMessage = nullptr;
	int32 fAnchor = -1; // the item a keyboard or shift move starts from
	bool fTracking = false;
};
