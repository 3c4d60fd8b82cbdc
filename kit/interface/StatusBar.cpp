/*
 * Holds a value within 0 and a maximum; the setters ask for a redraw only when their number really
 * changes, and Draw passes the resulting fraction to the control look.
 */
#include "kit/interface/StatusBar.h"

#include <algorithm>

#include "kit/interface/ControlLook.h"

BStatusBar::BStatusBar(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW)
{
}

BStatusBar::~BStatusBar() = default;

void BStatusBar::AttachedToWindow()
{
	if (Parent() != nullptr)
		SetViewColor(Parent()->ViewColor());
	SetLowColor(ViewColor());
	BView::AttachedToWindow();
}

void BStatusBar::Draw(BRect)
{
	ControlLook::DrawStatusBar(this, Bounds(), Fraction());
}

void BStatusBar::SetMaxValue(float max)
{
	if (max == fMax)
		return;
	fMax = max;
	// Lowering the maximum from 100 to 50 pulls a value of 80 down to 50. The inner max keeps the
	// upper bound from falling below 0, which std::clamp requires.
	fValue = std::clamp(fValue, 0.0f, std::max(fMax, 0.0f));
	Invalidate();
}

void BStatusBar::SetTo(float value)
{
	value = std::clamp(value, 0.0f, std::max(fMax, 0.0f));
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

float BStatusBar::Fraction() const
{
	return fMax > 0 ? fValue / fMax : 0;
}
