#pragma once

// The kit's one use of pango: shaping, measuring and drawing text for BFont
// and BView. pango objects are not thread-safe, and windows draw on their own
// threads, so every call here takes one process-wide lock. The context uses
// 72 dots per inch (a font size is its pixel size) and the same font options
// for every surface, so offscreen and X11 windows show identical pixels.

#include <cairo.h>

#include "kit/interface/Font.h"

namespace TextEngine {

float StringWidth(const BFont& font, const char* text, int32 length);
void GetHeight(const BFont& font, font_height* height);

// Draws `text` (UTF-8; invalid bytes are shown as replacement marks) with
// its baseline's left end at (x, baseline) in the current colour of `cr`,
// and returns its width, as StringWidth would.
float DrawString(cairo_t* cr, const BFont& font, const char* text, int32 length, double x, double baseline);

} // namespace TextEngine
