#include "suggestions/GuessSearch.h"

#include <cstring>

#include "suggestions/GenerateSuggestions.h"
#include "suggestions/PatternSearch.h"

int32 FirstWildcard(const char* word)
{
	for (int32 i = 0; word[i] != '\0'; i++) {
		uint8 b = uint8(word[i]);
		if (b == '?' || b == '*' || b == kPatternVowelByte)
			return i;
	}
	return -1;
}

status_t SearchGuesses(const char* word, GuessSink& sink)
{
	while (*word == ' ')
		word++;
	int32 wildcard = FirstWildcard(word);
	if (wildcard >= 0 && strlen(word) > 1)
		return PatternSearch(word, wildcard, sink);
	GenerateSuggestions(word, sink);
	return B_OK;
}
