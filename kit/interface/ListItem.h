#pragma once

// BListItem: one row of a BListView, with its height, width and selected
// state; BStringItem: a row that shows one line of text (UTF-8).
//
// The list view calls Update when it takes an item, so that the item can
// size itself by the list's font, and DrawItem to draw it in its frame
// (complete: the background too). A list view does not own its items:
// whoever removes an item deletes it.

#include <string>

#include "kit/interface/Rect.h"

class BFont;
class BView;

class BListItem {
public:
	BListItem();
	virtual ~BListItem();
	BListItem(const BListItem&) = delete;
	BListItem& operator=(const BListItem&) = delete;

	virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
	virtual void Update(BView* owner, const BFont* font);

	float Height() const { return fHeight; }
	float Width() const { return fWidth; }
	void SetHeight(float height) { fHeight = height; }
	void SetWidth(float width) { fWidth = width; }
	bool IsSelected() const { return fSelected; }
	void Select() { fSelected = true; }
	void Deselect() { fSelected = false; }
	void SetEnabled(bool enabled) { fEnabled = enabled; }
	bool IsEnabled() const { return fEnabled; }

private:
	float fHeight = 0;
	float fWidth = 0;
	bool fSelected = false;
	bool fEnabled = true;
};

class BStringItem : public BListItem {
public:
	explicit BStringItem(const char* text);
	~BStringItem() override;

	void DrawItem(BView* owner, BRect frame, bool complete = false) override;
	// One line of the font: ascent, descent and leading, rounded up (13
	// pixels for the plain font).
	void Update(BView* owner, const BFont* font) override;

	virtual void SetText(const char* text);
	const char* Text() const { return fText.c_str(); }

private:
	std::string fText;
	float fBaseline = 0; // from the item's top
};
