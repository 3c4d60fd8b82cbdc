#pragma once

// BStatusBar: a bar that fills from the left as work advances, for work whose
// size is known. The value runs from 0 to the maximum (100 unless set);
// values outside are held at the nearest end. The bar fills the view's
// bounds and is drawn by ControlLook::DrawStatusBar.

#include "kit/interface/View.h"

class BStatusBar : public BView {
public:
	BStatusBar(BRect frame, const char* name, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW);
	~BStatusBar() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;

	// A maximum of 0 or less leaves the bar empty.
	void SetMaxValue(float max);
	float MaxValue() const { return fMax; }
	void SetTo(float value);
	void Update(float delta) { SetTo(fValue + delta); }
	// Back to 0 (the maximum stays).
	void Reset() { SetTo(0); }
	float CurrentValue() const { return fValue; }

private:
	// The filled part of the bar's width, 0 to 1.
	float Fraction() const;

	float fMax = 100;
	float fValue = 0;
};
