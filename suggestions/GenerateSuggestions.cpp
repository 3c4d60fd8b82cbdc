#include "suggestions/GenerateSuggestions.h"

#include <cstring>

#include "checking/OptionFlags.h"
#include "checking/SpellingPass.h"
#include "dictionary/CharacterTables.h"
#include "dictionary/DictStore.h"
#include "dictionary/SuggestionTables.h"
#include "kit/support/Autolock.h"
#include "suggestions/GuessSink.h"
#include "suggestions/PatternSearch.h"

char elisionLetter = 0;
bool allCapitals = false;

namespace {

constexpr size_t kMaxWordLength = kGuessBufferSize - 1;
// The case and period variants look at this much of the word.
constexpr size_t kVariantLength = 128;
// Dropped letters are tried on this much of the word.
constexpr size_t kDroppedLength = 79;

// Holds the option "CheckCaps" and the capital flag as the caller left
// them and puts them back when the generation ends, however it ends.
class CheckStateGuard {
public:
	CheckStateGuard() : fCheckCaps(options.CheckCaps), fCapitalFlag(capitalFlag) {}
	~CheckStateGuard()
	{
		options.CheckCaps = fCheckCaps;
		capitalFlag = fCapitalFlag;
	}
	CheckStateGuard(const CheckStateGuard&) = delete;
	CheckStateGuard& operator=(const CheckStateGuard&) = delete;

	void ClearBoth()
	{
		options.CheckCaps = 0;
		capitalFlag = 0;
	}

private:
	uint8 fCheckCaps;
	uint16 fCapitalFlag;
};

// The word being worked on, lowercased after the variants.
struct Word {
	char text[kGuessBufferSize];
	size_t length;
};

bool Found(const char* text)
{
	int32 pos;
	return DictLookup(text, pos);
}

// Hands a copy to the sink, which may change its buffer.
void Offer(GuessSink& sink, const char* text, bool allCaps)
{
	char guess[kGuessBufferSize];
	size_t length = strnlen(text, kMaxWordLength);
	memcpy(guess, text, length);
	guess[length] = '\0';
	sink.offerGuess(guess, allCaps);
}

bool HasLowercase(const char* text)
{
	for (; *text != '\0'; text++) {
		if (ToUpperByte(uint8(*text)) != uint8(*text))
			return true;
	}
	return false;
}

void LowerRest(char* text)
{
	for (char* p = text + 1; *p != '\0'; p++)
		*p = char(ToLowerByte(uint8(*p)));
}

// After CheckWord accepted `text` (as it left it), the dictionary's own
// text of the word it found: the text as it stands, with its first byte
// uppercased, as an all-capitals word (first byte kept, the rest
// lowercased), or all lowercased. False when none is stored (a number).
bool FindAcceptedForm(const char* text, char* out)
{
	char form[kGuessBufferSize];
	size_t length = strnlen(text, kMaxWordLength);
	if (length == 0)
		return false;
	for (int trial = 0; trial < 4; trial++) {
		memcpy(form, text, length);
		form[length] = '\0';
		if (trial >= 1)
			form[0] = char(ToUpperByte(uint8(form[0])));
		if (trial >= 2)
			LowerRest(form);
		if (trial == 3)
			form[0] = char(ToLowerByte(uint8(form[0])));
		int32 pos;
		if (DictLookup(form, pos)) {
			size_t storedLength = strnlen(DictPageText + pos, kMaxWordLength);
			memcpy(out, DictPageText + pos, storedLength);
			out[storedLength] = '\0';
			return true;
		}
	}
	return false;
}

// Runs CheckWord on a scratch copy of `candidate`; when it accepts, offers
// the dictionary's text of the word.
void OfferIfAccepted(GuessSink& sink, const char* candidate, bool allCaps)
{
	char text[kGuessBufferSize];
	strcpy(text, candidate);
	if (CheckWord(text))
		return;
	char stored[kGuessBufferSize];
	if (FindAcceptedForm(text, stored))
		Offer(sink, stored, allCaps);
}

void OfferIfFound(GuessSink& sink, const char* candidate)
{
	if (candidate[0] != '\0' && Found(candidate))
		Offer(sink, candidate, allCapitals);
}

// The word, the word and a period, then both with the first byte
// uppercased, with "CheckCaps" and the capital flag as they are.
void TryVariants(const Word& word, GuessSink& sink)
{
	size_t length = word.length < kVariantLength ? word.length : kVariantLength;
	for (int variant = 0; variant < 4; variant++) {
		char text[kGuessBufferSize];
		memcpy(text, word.text, length);
		size_t end = length;
		if (variant & 1)
			text[end++] = '.';
		text[end] = '\0';
		if (variant & 2)
			text[0] = char(ToUpperByte(uint8(text[0])));
		OfferIfAccepted(sink, text, allCapitals);
	}
}

void TryTranspositions(const Word& word, GuessSink& sink)
{
	char text[kGuessBufferSize];
	for (size_t i = 0; i + 1 < word.length; i++) {
		if (word.text[i] == word.text[i + 1])
			continue;
		memcpy(text, word.text, word.length + 1);
		text[i] = word.text[i + 1];
		text[i + 1] = word.text[i];
		OfferIfFound(sink, text);
	}
}

void TryTwoLetterSpellings(const Word& word, GuessSink& sink)
{
	if (word.length + 1 > kMaxWordLength)
		return;
	char text[kGuessBufferSize];
	for (size_t i = 0; i < word.length; i++) {
		for (const DigraphPair& pair : DigraphTable) {
			if (word.text[i] != pair.letter)
				continue;
			memcpy(text, word.text, i);
			text[i] = pair.spelling[0];
			text[i + 1] = pair.spelling[1];
			memcpy(text + i + 2, word.text + i + 1, word.length - i);
			OfferIfAccepted(sink, text, allCapitals);
		}
	}
}

// Builds the phonetic pattern of the word: its first two bytes literally,
// then one class entry for each later byte that has a class, a repeat of
// the byte before it counting once. False when the pattern does not fit a
// buffer; no stored word is that long.
bool BuildPhoneticPattern(const Word& word, char* pattern)
{
	pattern[0] = word.text[0];
	pattern[1] = word.text[1];
	size_t length = 2;
	bool hasClassEntry = false;
	for (size_t i = 2; i < word.length; i++) {
		uint8 b = uint8(word.text[i]);
		int row = LetterClassOf(b);
		if (row < 0)
			continue;
		if (b == uint8(word.text[i - 1]) && hasClassEntry)
			continue;
		if (length + 2 > kMaxWordLength)
			return false;
		pattern[length++] = char(kPatternClassByte);
		pattern[length++] = char(row + 1);
		hasClassEntry = true;
	}
	pattern[length] = '\0';
	return true;
}

// Walks the words that begin like the word, or with letters of the same
// classes in their place, and offers those whose rest sounds alike.
void TryPhoneticClasses(const Word& word, GuessSink& sink)
{
	if (word.length < 3)
		return;
	char pattern[kGuessBufferSize];
	if (!BuildPhoneticPattern(word, pattern))
		return;
	pattern_guess_case guessCase = allCapitals ? GUESS_IN_CAPITALS : GUESS_AS_STORED;
	int firstClass = LetterClassOf(uint8(word.text[0]));
	int secondClass = LetterClassOf(uint8(word.text[1]));

	PatternSearch(pattern, 2, sink, guessCase);
	if (secondClass >= 0) {
		for (const char* x = LetterClasses[secondClass]; *x != '\0'; x++) {
			if (*x == word.text[1])
				continue;
			pattern[1] = *x;
			PatternSearch(pattern, 2, sink, guessCase);
		}
	}
	if (firstClass >= 0 && secondClass >= 0) {
		for (const char* y = LetterClasses[firstClass]; *y != '\0'; y++) {
			if (*y == word.text[0])
				continue;
			for (const char* x = LetterClasses[secondClass]; *x != '\0'; x++) {
				pattern[0] = *y;
				pattern[1] = *x;
				PatternSearch(pattern, 2, sink, guessCase);
			}
		}
	}
}

void TryDroppedLetters(const Word& word, GuessSink& sink)
{
	size_t length = word.length < kDroppedLength ? word.length : kDroppedLength;
	char text[kGuessBufferSize];
	for (size_t i = 0; i < length; i++) {
		memcpy(text, word.text, i);
		memcpy(text + i, word.text + i + 1, length - i - 1);
		text[length - 1] = '\0';
		OfferIfFound(sink, text);
	}
}

void TryDoubledLetters(const Word& word, GuessSink& sink)
{
	if (word.length + 1 > kMaxWordLength)
		return;
	char text[kGuessBufferSize];
	for (size_t i = 0; i < word.length; i++) {
		memcpy(text, word.text, i + 1);
		memcpy(text + i + 1, word.text + i, word.length - i + 1);
		OfferIfFound(sink, text);
	}
}

// "thedog" -> "the dog"; offered as it stands, never in capitals.
void TrySplitWords(const Word& word, GuessSink& sink)
{
	if (word.length + 1 > kMaxWordLength)
		return;
	char left[kGuessBufferSize];
	for (size_t split = 1; split < word.length; split++) {
		memcpy(left, word.text, split);
		left[split] = '\0';
		const char* right = word.text + split;
		if (!Found(left) || !Found(right))
			continue;
		char text[kGuessBufferSize];
		memcpy(text, left, split);
		text[split] = ' ';
		memcpy(text + split + 1, right, word.length - split + 1);
		Offer(sink, text, false);
	}
}

// "numonia" -> "pneumonia".
void TryNuWords(const Word& word, GuessSink& sink)
{
	if (word.length < 2 || word.text[0] != 'n' || word.text[1] != 'u' || word.length + 2 > kMaxWordLength)
		return;
	char text[kGuessBufferSize];
	memcpy(text, "pne", 3);
	memcpy(text + 3, word.text + 1, word.length);
	OfferIfFound(sink, text);
}

char GridCell(int row, int column)
{
	if (row < 0 || row >= kKeyboardRows || column < 0 || column >= kKeyboardColumns)
		return 0;
	return KeyboardGrid[row][column];
}

// Each byte from the second on replaced by the keys around it. The first
// byte is never replaced: the option "ExtGuess", which would add it, stays
// without effect and is neither read nor written here.
void TryKeyboardSlips(Word& word, GuessSink& sink)
{
	for (size_t i = 1; i < word.length; i++) {
		char original = word.text[i];
		char replacements[6];
		int count = 0;
		if (original >= 'a' && original <= 'z') {
			KeyPosition key = KeyPositions[original - 'a'];
			int r = key.row;
			int c = key.column;
			const int around[6][2] = {{r, c - 1}, {r, c + 1}, {r - 1, c}, {r - 1, c + 1}, {r + 1, c - 1}, {r + 1, c}};
			for (const auto& cell : around)
				replacements[count++] = GridCell(cell[0], cell[1]);
		} else if (original >= '1' && original <= '9') {
			int column = original - '0';
			replacements[count++] = GridCell(1, column - 1);
			replacements[count++] = GridCell(1, column);
		} else if (original == '0') {
			replacements[count++] = 'o';
			replacements[count++] = 'p';
		}
		for (int k = 0; k < count; k++) {
			if (replacements[k] == 0)
				continue;
			word.text[i] = replacements[k];
			OfferIfFound(sink, word.text);
		}
		word.text[i] = original;
	}
}

} // namespace

void GenerateSuggestions(const char* questioned, GuessSink& sink)
{
	BAutolock lock(DictStoreLock);
	CheckStateGuard savedState;
	sink.SuggestionsStarting();
	elisionLetter = 0;
	if (!DictIsOpen())
		return;

	Word word;
	const char* start = questioned;
	if (DictLanguage() == 2 && start[0] != '\0' && start[1] == '\'' && strchr("dDsSlL", start[0]) != nullptr) {
		elisionLetter = start[0];
		start += 2;
	}
	word.length = strnlen(start, kMaxWordLength);
	memcpy(word.text, start, word.length);
	word.text[word.length] = '\0';
	if (word.length == 0)
		return;
	allCapitals = !HasLowercase(word.text);

	TryVariants(word, sink);

	savedState.ClearBoth();
	for (size_t i = 0; i < word.length; i++)
		word.text[i] = char(ToLowerByte(uint8(word.text[i])));

	TryTranspositions(word, sink);
	TryTwoLetterSpellings(word, sink);
	TryPhoneticClasses(word, sink);
	TryDroppedLetters(word, sink);
	TryDoubledLetters(word, sink);
	TrySplitWords(word, sink);
	TryNuWords(word, sink);
	if (DictLanguage() < 2)
		TryKeyboardSlips(word, sink);
}
