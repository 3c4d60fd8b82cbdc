#pragma once

// The wildcard scan through the dictionary. It serves the user's own
// wildcard lookups from the guess list and the phonetic strategy of the
// suggestion generator.
//
// A pattern is a byte string in which
//   0x09 k      (k = 1..36) one letter of LetterClasses row k - 1, together
//               with any immediate repeats of that same letter;
//   ? x         skips text bytes up to the next x, which then matches as a
//               literal; "?" at the end matches the rest of the text;
//   *           any one byte;
//   0xC0        one byte of VowelWildcardSet;
//   any other   itself.

#include "kit/support/SupportDefs.h"

class GuessSink;

constexpr uint8 kPatternClassByte = 0x09;
constexpr uint8 kPatternVowelByte = 0xC0;
// Matches one walk offers at most.
constexpr int32 kPatternSearchMatches = 20;

// How PatternSearch asks the sink to write its matches.
enum pattern_guess_case {
	// In capitals when the prefix has letters and all of them are capitals
	// (the user's own wildcard lookups).
	GUESS_CASE_OF_PREFIX,
	// In capitals, or as stored: the suggestion generator passes the case of
	// the whole questioned word, its pattern being lowercased already.
	GUESS_IN_CAPITALS,
	GUESS_AS_STORED,
};

// The first `prefixLength` bytes of `pattern` are a literal prefix (letter
// case ignored); the words that begin with it are walked in dictionary order
// and each whose rest matches the rest of the pattern is offered to `sink`
// as the dictionary writes it. Stops after kPatternSearchMatches offers.
// B_OK, or B_NO_INIT when no dictionary is open; the store's own failures
// take its fatal path. Patterns longer than 255 bytes are cut there. Takes
// DictStoreLock.
status_t PatternSearch(const char* pattern, int32 prefixLength, GuessSink& sink,
	pattern_guess_case guessCase = GUESS_CASE_OF_PREFIX);

// Whether all of `text` is matched by all of `pattern` (both NUL-terminated).
// Case-sensitive: callers lowercase both.
bool MatchPattern(const char* text, const char* pattern);
