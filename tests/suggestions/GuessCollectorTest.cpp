#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "checking/SpellingPass.h"
#include "checking/WordItem.h"
#include "dictionary/CharacterTables.h"
#include "suggestions/GenerateSuggestions.h"
#include "suggestions/GuessCollector.h"

namespace {

using Rows = std::vector<std::string>;

class GuessCollectorTest : public testing::Test {
protected:
	void SetUp() override
	{
		capitalFlag = 0;
		elisionLetter = 0;
	}
	void TearDown() override
	{
		capitalFlag = 0;
		elisionLetter = 0;
	}

	void Offer(const std::string& text, bool allCaps = false)
	{
		char buffer[kGuessBufferSize];
		strcpy(buffer, text.c_str());
		fGuesses.offerGuess(buffer, allCaps);
	}

	GuessCollector fGuesses;
};

TEST_F(GuessCollectorTest, RepeatsAreListedOnce)
{
	Offer("the");
	Offer("The");
	Offer("the");
	Offer("");
	EXPECT_EQ(fGuesses.Guesses(), (Rows{"the", "The"}));
	EXPECT_TRUE(fGuesses.HasRows());
	fGuesses.SuggestionsStarting();
	EXPECT_FALSE(fGuesses.HasRows());
	Offer("the");
	EXPECT_FALSE(fGuesses.HasRows()) << "a repeat adds no row";
	fGuesses.RemoveAllGuesses();
	EXPECT_EQ(fGuesses.CountGuesses(), 0);
}

TEST_F(GuessCollectorTest, Capitals)
{
	capitalFlag = ITEM_CAPITAL;
	Offer("the");
	// The first byte through the Mac Roman case maps: e acute to E acute.
	Offer("\x8E" "cole");
	// All capitals: the ASCII letters only, as the POSIX locale classifies.
	Offer("caf\x8E" "-au-lait", true);
	EXPECT_EQ(fGuesses.Guesses(), (Rows{"The", "\x83" "cole", "CAF\x8E" "-AU-LAIT"}));
}

TEST_F(GuessCollectorTest, ElisionLetterGoesInFront)
{
	elisionLetter = 'l';
	Offer("ami");
	capitalFlag = ITEM_CAPITAL;
	Offer("eau");
	EXPECT_EQ(fGuesses.Guesses(), (Rows{"l'ami", "l'Eau"}));

	// A full buffer loses its end, never its bounds.
	char buffer[kGuessBufferSize];
	memset(buffer, 'x', kGuessBufferSize - 1);
	buffer[kGuessBufferSize - 1] = '\0';
	EXPECT_TRUE(ShapeGuess(buffer, false));
	EXPECT_EQ(strlen(buffer), size_t(kGuessBufferSize - 1));
	EXPECT_EQ(std::string(buffer, 3), "l'X");
}

} // namespace
