#pragma once

// DictView: the spelling dialog's browsable view of the dictionary. A window
// of consecutive dictionary words, one per row (the DictList "ListView"), a
// vertical bar "VertScroll" that moves through the words of the current
// page and a horizontal bar "HorzScroll" that moves from page to page, with
// "Corner" between them. What the rows show comes from the dictionary
// listing (DictListing.h), which calls SetContent; the bars only request.
//
// Window thread, or a thread holding the window's lock. Such a thread never
// holds DictStoreLock while it waits for the window's lock.

#include <optional>
#include <string>

#include "kit/interface/View.h"

class DictHorzScroll;
class DictList;
class DictVertScroll;

class DictView : public BView {
public:
	DictView(BRect frame, const char* name);
	~DictView() override;

	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;

	// Shows `text` (Mac Roman rows, each ended by a newline) and sets the
	// bars to the listing's scroll values (dictScroll).
	void SetContent(const char* text);
	void UpdateScrollBars();
	// The text last shown, or null before the first.
	const char* ContentText() const;
	int32 RowCount() const;

	DictList* List() const { return list; }
	// True while UpdateScrollBars sets the bars (they request nothing then).
	bool IsUpdatingScrollBars() const { return updatingScrollBars; }

private:
	std::optional<std::string> contentText;
	DictVertScroll* vertScroll;
	DictHorzScroll* horzScroll;
	DictList* list;
	bool updatingScrollBars = false;
};
