#pragma once

// What the guess list runs for a word it is filled for: the wildcard
// search when the word is a pattern, else the suggestion generator.

#include "kit/support/SupportDefs.h"

class GuessSink;

// The offset of the first wildcard byte ("?", "*" or 0xC0) in `word`, or -1.
int32 FirstWildcard(const char* word);

// Skips the spaces at the start of `word`; a word of more than one byte
// with a wildcard goes to PatternSearch with the text before its first
// wildcard as prefix, anything else to GenerateSuggestions. B_OK, or the
// negative result of PatternSearch.
status_t SearchGuesses(const char* word, GuessSink& sink);
