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

bool ShapeGuess(GuessBuffer& guess, bool allCaps)
{
	if (guess.IsEmpty())
		return false;
	if (allCaps) {
		for (size_t i = 0; i < guess.Length(); i++) {
			uint8 b = uint8(guess.At(i));
			if (IsPosixLetter(b))
				guess.SetAt(i, char(ToUpperByte(b)));
		}
	} else if (capitalFlag != 0) {
		guess.SetAt(0, char(ToUpperByte(uint8(guess.At(0)))));
	}
	if (elisionLetter != 0) {
		const char elided[] = {elisionLetter, '\'', '\0'};
		if (!guess.Prepend(elided))
			return false;
	}
	return true;
}

void GuessCollector::offerGuess(GuessBuffer& guess, bool allCaps)
{
	if (!ShapeGuess(guess, allCaps))
		return;
	if (ContainsGuess(guess.String()))
		return;
	AddGuess(guess.String());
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
