#pragma once

// The suggestion generator: proposes replacements for a questioned word by
// a fixed sequence of strategies, in this order: case and period variants,
// transposed letters, two-letter spellings, the phonetic letter-class
// search, dropped letters, doubled letters, split words, the "nu" words and
// keyboard slips. Every candidate the dictionary accepts goes to the sink in
// the order it is found; the sink decides about repeats.
//
// Only the variants run with the option "CheckCaps" and the capital flag
// (checking/SpellingPass.h) as the caller left them; the other strategies
// run with both off, and both are restored on return, also when the sink
// or the store throws.
//
// Every strategy works on copies of at most 255 bytes and allocates
// nothing. Application thread or the spelling dialog's thread; takes
// DictStoreLock for the whole generation.

#include "kit/support/SupportDefs.h"

class GuessSink;

// Set by GenerateSuggestions for the word it works on: the letter of a
// d', l' or s' prefix it removed (dictionaries of language 2), or 0. The
// guess rules put it and an apostrophe back before each candidate.
extern char elisionLetter;
// Set by GenerateSuggestions: the word has no lowercase letter.
extern bool allCapitals;

// Nothing when no dictionary is open. The word is cut to 255 bytes.
void GenerateSuggestions(const char* word, GuessSink& sink);
