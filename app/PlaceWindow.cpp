#include "app/PlaceWindow.h"

#include <cmath>

#include "kit/interface/Screen.h"
#include "kit/interface/Window.h"

void PlaceWindow(BWindow* window)
{
	const BRect bounds = window->Bounds();
	const BRect screen = BScreen(window).Frame();
	const float w = bounds.right - bounds.left;
	const float h = bounds.bottom - bounds.top;
	const float W = screen.right - screen.left;
	const float H = screen.bottom - screen.top;
	// On whole pixels, as the display places windows.
	window->MoveTo(std::round(W / 2 - w / 2), std::round(H / 3 - h / 2));
}
