#pragma once

// The dialog's side of the text boundary: what its views show and take is
// UTF-8, what the checker and the dictionary hold is Mac Roman.

#include <string>

#include "checking/CheckRun.h"
#include "kit/support/SupportDefs.h"

// Mac Roman bytes as UTF-8 for a view.
std::string ViewText(const char* macRoman);

// A view's UTF-8 text as Mac Roman, cut to 255 bytes. False when the text
// holds a character that Mac Roman lacks (or is not UTF-8); *out then holds
// what came before it.
bool EngineText(const char* utf8, WordText* out);

// A block of engine text as the context view shows it: every byte as its
// character, a character the engine could not hold (kForeignByte) as the
// replacement character U+FFFD. *start and *end, engine offsets into the
// block, become offsets into the result.
std::string ContextViewText(const char* block, int32* start, int32* end);
