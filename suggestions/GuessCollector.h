#pragma once

// The guess list's rules for what a candidate becomes, without the list
// view: ShapeGuess turns a candidate into the row the list shows, and
// GuessCollector keeps those rows in order without repeats. The spelling
// dialog's guess list applies ShapeGuess in its offerGuess and keeps its
// own rows; `lxq suggest` and the tests collect into a GuessCollector, so
// that both list the same rows for a word.

#include <string>
#include <vector>

#include "suggestions/GuessSink.h"

// Shapes a candidate in place: with `allCaps`, every ASCII letter
// uppercased; otherwise, when the capital flag (checking/SpellingPass.h) is
// set, the first byte uppercased with the Mac Roman case maps; then, when
// elisionLetter (GenerateSuggestions.h) is set, that letter and an
// apostrophe put in front. False for a guess that is not to be listed: an
// empty one, or one that the elided letter would push past 255 bytes (a
// cut word would be a wrong one).
bool ShapeGuess(GuessBuffer& guess, bool allCaps);

class GuessCollector : public GuessSink {
public:
	// ShapeGuess, then appends the result unless a row already holds exactly
	// those bytes.
	void offerGuess(GuessBuffer& guess, bool allCaps) override;
	// Clears HasRows (the rows stay).
	void SuggestionsStarting() override;

	// True when a row equals `text` byte for byte.
	bool ContainsGuess(const char* text) const;
	void AddGuess(const char* text);
	void RemoveAllGuesses();

	int32 CountGuesses() const { return int32(fRows.size()); }
	// Mac Roman; index 0 .. CountGuesses() - 1.
	const char* GuessAt(int32 index) const { return fRows[size_t(index)].c_str(); }
	const std::vector<std::string>& Guesses() const { return fRows; }
	// A row was added since the last RemoveAllGuesses or SuggestionsStarting.
	bool HasRows() const { return fHasRows; }

private:
	std::vector<std::string> fRows;
	bool fHasRows = false;
};
