#include "dialog/DictScrollBars.h"

#include <cmath>
#include <cstring>

#include "dialog/DictListing.h"
#include "dialog/DictView.h"

DictVertScroll::DictVertScroll(DictView* owner, BRect frame, const char* name, BView* target, float min,
	float max, orientation direction)
	: BScrollBar(frame, name, target, min - 1, max + 1, direction), owner(owner), minValue(min), maxValue(max)
{
}

void DictVertScroll::AttachedToWindow()
{
	BScrollBar::AttachedToWindow();
	SetSteps(1, float(owner->RowCount()));
}

void DictVertScroll::SetRange(float min, float max)
{
	minValue = min;
	maxValue = max;
	BScrollBar::SetRange(min - 1, max + 1);
}

void DictVertScroll::ValueChanged(float newValue)
{
	if (owner->IsUpdatingScrollBars())
		return;
	int16 delta = int16(std::trunc(newValue) - dictScroll.firstShownIndex);
	if (delta == 0)
		return;
	if (delta == -1) {
		PostDictLookup("<", 0);
	} else if (delta == 1) {
		PostDictLookup(">", 0);
	} else {
		DictRowText first;
		if (const char* text = owner->ContentText())
			first.Assign(text, strcspn(text, "\n"));
		owner->List()->Deselect();
		requestWordAtIndex(first.String(), int32(std::trunc(newValue)));
	}
}

DictHorzScroll::DictHorzScroll(DictView* owner, BRect frame, const char* name, BView* target, float min,
	float max, orientation direction)
	: BScrollBar(frame, name, target, min, max, direction), owner(owner)
{
}

void DictHorzScroll::ValueChanged(float newValue)
{
	if (owner->IsUpdatingScrollBars())
		return;
	if (int32(std::trunc(newValue)) != dictScroll.currentPageNumber)
		requestPage(int32(std::trunc(newValue)));
}
