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
		GuessBuffer buffer(text.c_str());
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

	// A guess that the elision would push past 255 bytes is not listed cut.
	const struct {
		size_t length;
		bool listed;
	} lengths[] = {{252, true}, {253, true}, {254, false}, {255, false}};
	for (const auto& c : lengths) {
		SCOPED_TRACE(c.length);
		GuessBuffer buffer(std::string(c.length, 'x').c_str());
		EXPECT_EQ(ShapeGuess(buffer, false), c.listed);
		if (c.listed) {
			EXPECT_EQ(buffer.Length(), c.length + 2);
			EXPECT_EQ(std::string(buffer.String(), 3), "l'X");
		} else {
			EXPECT_EQ(buffer.Length(), c.length);
		}
	}
}

} // namespace
