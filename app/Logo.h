#pragma once

// The program's logo: a page of text with a misspelled word underlined in
// red and a green badge with a check mark, on a blue rounded square. One
// table of shapes, in a 256-unit square, is drawn by DrawLogo with the
// view's drawing calls (the About window, the icons the build renders) and
// written out by LogoSvg as the scalable icon, so every form of the logo
// is the same drawing.

#include <string>

#include "kit/interface/Rect.h"

class BPicture;
class BView;

// The side, in pixels, of the logo picture the build stores as the
// program's picture 0. The About window's "Logo" view is that size; the
// spelling dialog's is larger and shows it at its top left, unscaled, so
// both draw it pixel for pixel.
constexpr int kLogoPictureSize = 74;

// Draws the logo scaled to fill `frame` (a square) of `view`; the caller
// holds the view's window lock. Leaves the view's high colour and pen
// size as they were.
void DrawLogo(BView* view, BRect frame);

// The logo recorded as a picture of `size` by `size` pixels from (0, 0);
// the caller owns it. Playing it back draws what DrawLogo draws in that
// square.
BPicture* RecordLogoPicture(int size);

// The logo as an SVG document of `size` by `size` pixels.
std::string LogoSvg(int size);
