#pragma once

// The kit's one use of pango: shaping, measuring and drawing text for BFont
// and BView. pango objects are not thread-safe, and windows draw on their own
// threads, so every call here takes one process-wide lock. The context uses
// 72 dots per inch (a font size is its pixel size) and the same font options
// for every surface, so offscreen and X11 windows show identical pixels.

#include <cairo.h>
#include <vector>

#include "kit/interface/Font.h"

namespace TextEngine {

float StringWidth(const BFont& font, const char* text, int32 length);
void GetHeight(const BFont& font, font_height* height);

// Draws `text` (UTF-8; invalid bytes are shown as replacement marks) with
// its baseline's left end at (x, baseline) in the current colour of `cr`,
// and returns its width, as StringWidth would.
float DrawString(cairo_t* cr, const BFont& font, const char* text, int32 length, double x, double baseline);

// One paragraph (no line ends) broken into lines of at most `width`
// pixels, at word boundaries where it can be and between characters where a
// word is longer than a line: the byte offsets where the lines start, the
// first being 0.
std::vector<int32> WrapLines(const BFont& font, const char* text, int32 length, float width);

// Within one line of text: the left edge of the character at byte `offset`
// (the end of the line for `length`), and the byte offset of the character
// boundary nearest to `x`.
float OffsetToX(const BFont& font, const char* text, int32 length, int32 offset);
int32 XToOffset(const BFont& font, const char* text, int32 length, float x);

} // namespace TextEngine
