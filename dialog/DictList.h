#pragma once

// DictList: the rows of the dictionary view, drawn by the view itself. Each
// row is 13 pixels high and holds one word; the number of rows is fixed by
// the view's height. Rows keep the engine's Mac Roman bytes (what the
// dictionary stores) and are drawn in UTF-8.
//
// A press selects the row under the pointer (the row follows the pointer
// while the button is held); the release sends the selection notice, or the
// invocation notice when the press was the second of a double click. A
// press above the rows selects row 0, one below them the last row, so a
// press always selects a row, even an empty one.
//
// Notices go through the invoker to the window (set when attached):
//   selection:  a copy of the selection message with pointer "source" (this
//               list), int32 "index" and bool "isSelected";
//   invocation: a copy of the invocation message with "source" and "index".
//
// Window thread, or a thread holding the window's lock.

#include <memory>
#include <string>
#include <vector>

#include "kit/app/Invoker.h"
#include "kit/interface/View.h"
#include "kit/support/WordBuffer.h"

class BMessage;

constexpr float kDictRowHeight = 13;
typedef WordBuffer<256> DictRowText;

class DictList : public BView, public BInvoker {
public:
	DictList(BRect frame, const char* name);
	~DictList() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;

	// Each takes ownership of the message (null: no notice of that kind).
	virtual void SetSelectionMessage(BMessage* message);
	virtual void SetInvocationMessage(BMessage* message);

	// Fills the rows from `text` (Mac Roman), one row per line; rows past the
	// text's end become empty, a line longer than 255 bytes is cut. Null
	// changes nothing. The selection keeps its row index.
	void SetText(const char* text);

	int32 RowCount() const { return rowCount; }
	// Row `index` (0 .. RowCount() - 1) in Mac Roman, or "" outside.
	const char* WordAt(int32 index) const;
	// The same row in UTF-8, as it is drawn.
	std::string WordTextAt(int32 index) const;

	bool HasSelection() const { return hasSelection; }
	int32 SelectedIndex() const { return selectedIndex; }
	// The selected row's word (Mac Roman), or null without a selection.
	const char* SelectedWord() const;
	// Clears the selection (and says so) if there is one; the index stays.
	void Deselect();
	// Moves the selection by `delta` rows with the words it belongs to; off
	// either end it is cleared (and the list says so).
	void MoveSelection(int32 delta);

	// The row a point in the list's coordinates selects.
	int32 HitRow(BPoint where) const;
	BRect RowFrame(int32 index) const;

private:
	void SendSelectionNotice();
	void SendInvocationNotice();
	int32 HighlightedRow() const;
	void DrawRow(int32 index, bool highlighted);

	int32 selectedIndex = -1;
	bool hasSelection = false;
	int32 rowCount;
	std::vector<DictRowText> rows;
	std::vector<std::string> shownRows; // UTF-8 of rows
	std::unique_ptr<BMessage> selectionMessage;
	std::unique_ptr<BMessage> invocationMessage;
	// The display's click count of the last press on this list: a press
	// counted as the next click after it is a double click on the list.
	int32 lastClicks = 0;
	// While a button is held: the row shown selected.
	bool tracking = false;
	int32 trackedRow = -1;
	bool trackingDoubleClick = false;
};
