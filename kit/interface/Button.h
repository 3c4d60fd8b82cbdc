#pragma once

// BButton: a push button. A click or Space (or Enter when it has the focus)
// invokes it; the window's default button is also pressed by Enter from
// anywhere in the window, and shows a dark ring.

#include "kit/interface/Control.h"

class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BButton() override;

	void Draw(BRect updateRect) override;
	void AttachedToWindow() override;

	// Makes the button the window's default button (or no longer).
	virtual void MakeDefault(bool flag);
	bool IsDefault() const { return fIsDefault; }

protected:
	void Clicked() override;

private:
	bool fIsDefault = false;
	bool fWantsDefault = false; // MakeDefault before the button was in a window
};
