#pragma once

// The program's logo: a page of text with a misspelled word underlined in
// red and a green badge with a check mark, on a blue rounded square. One
// table of shapes, in a 256-unit square, is drawn by DrawLogo with the
// view's drawing calls (the About window, the icons the build renders) and
// written out by LogoSvg as the scalable icon, so every form of the logo
// is the same drawing.

#include <string>

#include "kit/interface/Rect.h"

class BView;

// Draws the logo scaled to fill `frame` (a square) of `view`; the caller
// holds the view's window lock. Leaves the view's high colour and pen
// size as they were.
void DrawLogo(BView* view, BRect frame);

// The logo as an SVG document of `size` by `size` pixels.
std::string LogoSvg(int size);
