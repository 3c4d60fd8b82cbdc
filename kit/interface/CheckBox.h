#pragma once

// BCheckBox: a box with a label that a click or Space turns on and off;
// each change invokes the control.

#include "kit/interface/Control.h"

class BCheckBox : public BControl {
public:
	BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BCheckBox() override;

	void Draw(BRect updateRect) override;

protected:
	void Clicked() override;
};
