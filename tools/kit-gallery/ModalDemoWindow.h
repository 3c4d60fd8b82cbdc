#pragma once

// A small modal window opened from the gallery: while it is shown the
// gallery takes no input. Its "Close" button (the default) closes it.

#include "kit/interface/Window.h"

class ModalDemoWindow : public BWindow {
public:
	explicit ModalDemoWindow(BRect parentFrame);
};
