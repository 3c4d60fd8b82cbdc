#pragma once

// Where the program puts its windows: centred horizontally on the screen,
// with the window's vertical centre one third of the way down. Call with
// the window locked (or before it is shown).

class BWindow;

void PlaceWindow(BWindow* window);
