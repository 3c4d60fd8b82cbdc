#include "tools/lxq/SuggestWord.h"

#include "checking/SpellingPass.h"
#include "checking/WordItem.h"
#include "dictionary/CharacterTables.h"
#include "suggestions/GuessCollector.h"
#include "suggestions/GuessSearch.h"
#include "suggestions/GuessSink.h"

namespace {

// The word as the spelling pass sees it: the capital flag from its first
// byte, that byte lowercased. True when CheckWord accepts it; otherwise
// `word` is left as the question the dialog shows.
bool Accepted(GuessBuffer& word)
{
	return word.EditInPlace([](char* text, size_t) {
		uint8 first = uint8(text[0]);
		capitalFlag = IsUpperWithPartner(first) ? ITEM_CAPITAL : 0;
		text[0] = char(ToLowerByte(first));
		properNounFound = false;
		return !CheckWord(text);
	});
}

} // namespace

bool SuggestForWord(const std::string& macRoman, std::vector<std::string>* guesses)
{
	guesses->clear();
	// A questioned word longer than 255 bytes is cut, as in the dialog.
	GuessBuffer word(macRoman.c_str());
	if (!word.IsEmpty() && Accepted(word))
		return true;
	GuessCollector collector;
	SearchGuesses(word.String(), collector);
	*guesses = collector.Guesses();
	return false;
}
