#pragma once

// BRadioButton: one of a group of choices, the group being the radio
// buttons that share a parent view. Turning one on turns its siblings off;
// a click or Space turns it on and invokes it.

#include "kit/interface/Control.h"

class BRadioButton : public BControl {
public:
	BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BRadioButton() override;

	void Draw(BRect updateRect) override;
	void SetValue(int32 value) override;

protected:
	void Clicked() override;
};
