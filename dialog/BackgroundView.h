#pragma once

// BackgroundView: a plain grey background (220, 220, 220) for the program's
// windows and for the parts of composite views that nothing else covers.
// B_WILL_DRAW is always added to the flags.

#include "kit/interface/View.h"

class BackgroundView : public BView {
public:
	BackgroundView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	~BackgroundView() override;
};
