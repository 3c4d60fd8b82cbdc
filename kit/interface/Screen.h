#pragma once

// BScreen: the screen that shows the program's windows (there is one).

#include "kit/interface/Rect.h"

class BWindow;

class BScreen {
public:
	explicit BScreen(BWindow* window = nullptr);

	// False when no display could be opened; Frame() then gives the
	// offscreen display's 1024 by 768 so that placement still works.
	bool IsValid() const { return fValid; }
	BRect Frame() const { return fFrame; }

private:
	BRect fFrame;
	bool fValid;
};
