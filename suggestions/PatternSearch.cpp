#include "suggestions/PatternSearch.h"

#include <cstring>

#include "dictionary/CharacterTables.h"
#include "dictionary/DictStore.h"
#include "dictionary/SuggestionTables.h"
#include "kit/support/Autolock.h"
#include "suggestions/GuessSink.h"

namespace {

bool IsLowerLetter(uint8 b)
{
	return ToUpperByte(b) != b;
}

bool IsUpperLetter(uint8 b)
{
	return ToLowerByte(b) != b;
}

// `text` lowercased into `out`, cut to what it holds.
void LowerCopy(const char* text, GuessBuffer& out)
{
	out.Clear();
	for (; *text != '\0'; text++) {
		if (!out.Append(char(ToLowerByte(uint8(*text)))))
			break;
	}
}

// -1, 0 or 1 as the first `length` bytes of `prefix` sort before, equal to
// or after those of `word` (unsigned bytes; a shorter word ends with its 0).
int ComparePrefix(const char* prefix, const char* word, size_t length)
{
	for (size_t i = 0; i < length; i++) {
		uint8 p = uint8(prefix[i]);
		uint8 w = uint8(word[i]);
		if (p != w)
			return p < w ? -1 : 1;
		if (w == 0)
			return 0;
	}
	return 0;
}

// The walk's first position: the prefix's place in the dictionary order,
// moved past the word found there when that word sorts before the prefix.
int32 StartOfWalk(const char* prefix)
{
	int32 pos;
	DictWalkReset();
	if (DictLookup(prefix, pos))
		return DictWalk(pos);
	// When the prefix sorts before every word of the page, pos is already
	// the first word after it.
	if (pos < DictPageLength && DictCompare(prefix, DictPageText + pos) > 0)
		pos += int32(strlen(DictPageText + pos)) + 1;
	return DictWalk(pos);
}

} // namespace

bool MatchPattern(const char* text, const char* pattern)
{
	const uint8* t = reinterpret_cast<const uint8*>(text);
	const uint8* p = reinterpret_cast<const uint8*>(pattern);
	for (;;) {
		uint8 element = *p;
		if (element == 0)
			return *t == 0;
		if (element == kPatternClassByte) {
			uint8 row = p[1];
			if (*t == 0 || row < 1 || row > kLetterClassCount)
				return false;
			if (strchr(LetterClasses[row - 1], *t) == nullptr)
				return false;
			uint8 letter = *t;
			while (*t == letter)
				t++;
			p += 2;
			continue;
		}
		if (element == '?') {
			uint8 stop = p[1];
			if (stop == 0)
				return true;
			while (*t != 0 && *t != stop)
				t++;
			if (*t == 0)
				return false;
			t++;
			p += 2;
			continue;
		}
		if (*t == 0)
			return false;
		if (element == '*') {
			// any byte
		} else if (element == kPatternVowelByte) {
			if (strchr(VowelWildcardSet, *t) == nullptr)
				return false;
		} else if (element != *t) {
			return false;
		}
		t++;
		p++;
	}
}

status_t PatternSearch(const char* pattern, int32 prefixLength, GuessSink& sink, pattern_guess_case guessCase)
{
	BAutolock lock(DictStoreLock);
	if (!DictIsOpen())
		return B_NO_INIT;

	GuessBuffer lowered;
	LowerCopy(pattern, lowered);
	const size_t length = lowered.Length();
	size_t prefix = prefixLength < 0 ? 0 : size_t(prefixLength);
	if (prefix > length)
		prefix = length;

	bool prefixHasLetter = false;
	bool prefixHasLower = false;
	for (size_t i = 0; i < prefix; i++) {
		uint8 b = uint8(pattern[i]);
		prefixHasLower |= IsLowerLetter(b);
		prefixHasLetter |= IsLowerLetter(b) || IsUpperLetter(b);
	}
	bool allCaps = guessCase == GUESS_IN_CAPITALS;
	if (guessCase == GUESS_CASE_OF_PREFIX)
		allCaps = prefixHasLetter && !prefixHasLower;

	GuessBuffer prefixText;
	prefixText.Assign(lowered.String(), prefix);
	const char* rest = lowered.String() + prefix;

	GuessBuffer copy;
	GuessBuffer guess;
	int32 matches = 0;
	for (int32 pos = StartOfWalk(prefixText.String()); pos > 0 && matches < kPatternSearchMatches; pos = DictWalk(pos)) {
		const char* word = DictPageText + pos;
		size_t wordLength = strlen(word);
		pos += int32(wordLength) + 1;
		LowerCopy(word, copy);
		// Equal only when the copy holds at least `prefix` bytes.
		int order = ComparePrefix(prefixText.String(), copy.String(), prefix);
		if (order < 0)
			break;
		// A word that sorts among the prefix's words by the dictionary's
		// order but begins otherwise (odd bytes) is passed over.
		if (order != 0 || !MatchPattern(copy.String() + prefix, rest))
			continue;
		guess.Assign(word, wordLength);
		matches++;
		sink.offerGuess(guess, allCaps);
	}
	return B_OK;
}
