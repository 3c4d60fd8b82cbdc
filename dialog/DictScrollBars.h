#pragma once

// The dictionary view's two scroll bars. They scroll no view (the
// DictView is their target only for the mouse wheel): each turns its new
// value into a lookup request (DictListing.h), and the listing sets both
// bars again when the new words are shown.
//
// The vertical bar moves through the words of the first shown word's page:
// its value is that word's index in the page, its logical range 0 to the
// page's last index. The bar's own range is one step wider at each end, so
// the arrows step by one word even at the first and last word of a page
// (the step then crosses into the next or previous page). A page click or
// a drag jumps to the word at the new index.
//
// The horizontal bar moves from page to page: its value is the master index
// entry of the first shown word's page, its range 0 to the last entry.
//
// Window thread.

#include "kit/interface/ScrollBar.h"

class DictView;

class DictVertScroll : public BScrollBar {
public:
	DictVertScroll(DictView* owner, BRect frame, const char* name, BView* target, float min, float max,
		orientation direction);

	void AttachedToWindow() override;
	void ValueChanged(float newValue) override;
	// The logical range; the bar's own is (min - 1, max + 1).
	void SetRange(float min, float max) override;

private:
	DictView* owner;
	float minValue;
	float maxValue;
};

class DictHorzScroll : public BScrollBar {
public:
	DictHorzScroll(DictView* owner, BRect frame, const char* name, BView* target, float min, float max,
		orientation direction);

	void ValueChanged(float newValue) override;

private:
	DictView* owner;
};
