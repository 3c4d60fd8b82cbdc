#include "suggestions/GuessCollector.h"

#include <cstring>

#include "checking/SpellingPass.h"
#include "dictionary/CharacterTables.h"
#include "suggestions/GenerateSuggestions.h"

namespace {

// A letter in the POSIX locale's classification: ASCII only.
bool IsPosixLetter(uint8 b)
{
	return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

} // namespace

bool ShapeGuess(char* guess, bool allCaps)
{
	if (guess[0] == '\0')
		return false;
	if (allCaps) {
		for (char* p = guess; *p != '\0'; p++) {
			if (IsPosixLetter(uint8(*p)))
				*p = char(ToUpperByte(uint8(*p)));
		}
	} else if (capitalFlag != 0) {
		guess[0] = char(ToUpperByte(uint8(guess[0])));
	}
	if (elisionLetter != 0) {
		size_t length = strnlen(guess, kGuessBufferSize - 1);
		if (length > size_t(kGuessBufferSize) - 3)
			length = size_t(kGuessBufferSize) - 3;
		memmove(guess + 2, guess, length);
		guess[0] = elisionLetter;
		guess[1] = '\'';
		guess[length + 2] = '\0';
	}
	return true;
}

void GuessCollector::offerGuess(char* guess, bool allCaps)
{
	if (!ShapeGuess(guess, allCaps))
		return;
	if (ContainsGuess(guess))
		return;
	AddGuess(guess);
	fHasRows = true;
}

void GuessCollector::SuggestionsStarting()
{
	fHasRows = false;
}

bool GuessCollector::ContainsGuess(const char* text) const
{
	for (const std::string& row : fRows) {
		if (row == text)
			return true;
	}
	return false;
}

void GuessCollector::AddGuess(const char* text)
{
	fRows.emplace_back(text);
}

void GuessCollector::RemoveAllGuesses()
{
	fRows.clear();
	fHasRows = false;
}
