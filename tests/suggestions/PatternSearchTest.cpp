#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/SuggestionTables.h"
#include "suggestions/GuessSearch.h"
#include "suggestions/PatternSearch.h"
#include "tests/suggestions/SuggestionTestSupport.h"

namespace {

using Rows = std::vector<std::string>;

// A class entry for LetterClasses row `row`.
std::string Class(int row)
{
	return std::string(1, '\t') + char(row + 1);
}

TEST(MatchPatternTest, EveryPatternElement)
{
	SetupSuggestionTables();
	const std::string vowel(1, char(kPatternVowelByte));
	struct Case {
		std::string text;
		std::string pattern;
		bool matches;
	};
	const Case cases[] = {
		{"", "", true},
		{"cat", "cat", true},
		{"cat", "ca", false},
		{"ca", "cat", false},
		// A class entry takes one letter of its row and the repeats of it.
		{"tter", Class(17) + Class(0) + Class(20), true},
		{"ter", Class(17) + Class(0) + Class(20), true},
		{"ooo", Class(0), true},
		{"oa", Class(0), false},
		{"x", Class(0), false},
		{"", Class(0), false},
		{"a", std::string(1, '\t') + char(0), false},
		{"a", std::string(1, '\t') + char(37), false},
		{"'", Class(35), true},
		// "?" skips to the next byte given, which then matches itself.
		{"abxc", "?xc", true},
		{"xc", "?xc", true},
		{"abc", "?xc", false},
		{"abxcx", "?xc", false},
		{"abc", "a?", true},
		{"a", "a?", true},
		{"a*b", "a?*b", true},
		// "*" is any one byte, and fails at the end of the text.
		{"ab", "a*", true},
		{"a", "a*", false},
		{"abc", "a*", false},
		{"cat", "c" + vowel + "t", true},
		{"cht", "c" + vowel + "t", true},
		{"cxt", "c" + vowel + "t", false},
		{"c", "c" + vowel, false},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(MatchPattern(c.text.c_str(), c.pattern.c_str()), c.matches)
			<< "text \"" << c.text << "\", pattern of " << c.pattern.size() << " bytes";
	}
}

class PatternSearchTest : public SuggestionTest {
protected:
	static Rows Search(const std::string& pattern, int32 prefixLength, status_t expected = B_OK)
	{
		GuessCollector guesses;
		EXPECT_EQ(PatternSearch(pattern.c_str(), prefixLength, guesses), expected);
		return guesses.Guesses();
	}
};

TEST_F(PatternSearchTest, PrefixAndRest)
{
	OpenDictionary({"aardvark", "bat", "cab", "Cairo", "can", "cat", "cats", "cot", "dog"});
	EXPECT_EQ(Search("ca*", 2), (Rows{"cab", "can", "cat"}));
	// The prefix ignores case, the dictionary's text is offered.
	EXPECT_EQ(Search("ca?", 2), (Rows{"cab", "Cairo", "can", "cat", "cats"}));
	// A prefix in capitals gives the rows in capitals.
	EXPECT_EQ(Search("CA*", 2), (Rows{"CAB", "CAN", "CAT"}));
	// No prefix: the whole dictionary is walked.
	EXPECT_EQ(Search("*at", 0), (Rows{"bat", "cat"}));
	// A prefix before the first word of the dictionary keeps that word.
	EXPECT_EQ(Search("aa?", 2), (Rows{"aardvark"}));
	EXPECT_TRUE(Search("zz?", 2).empty());
}

TEST_F(PatternSearchTest, AtMostTwentyMatchesAWalk)
{
	std::vector<std::string> words;
	for (int i = 0; i < 30; i++)
		words.push_back("aa" + std::to_string(10 + i));
	OpenDictionary(words);
	Rows rows = Search("aa**", 2);
	ASSERT_EQ(rows.size(), 20u);
	EXPECT_EQ(rows.front(), "aa10");
	EXPECT_EQ(rows.back(), "aa29");
}

TEST_F(PatternSearchTest, WithoutDictionary)
{
	EXPECT_TRUE(Search("ca*", 2, B_NO_INIT).empty());
}

TEST_F(PatternSearchTest, GuessSearchChoosesBetweenPatternAndSuggestions)
{
	OpenDictionary({"cab", "can", "cat", "the"});
	GuessCollector guesses;
	EXPECT_EQ(SearchGuesses("  ca*", guesses), B_OK);
	EXPECT_EQ(guesses.Guesses(), (Rows{"cab", "can", "cat"}));
	guesses.RemoveAllGuesses();
	SearchGuesses("teh", guesses);
	EXPECT_EQ(guesses.Guesses(), (Rows{"the"}));
	// A one-byte word is no pattern.
	EXPECT_EQ(FirstWildcard("?"), 0);
	EXPECT_EQ(FirstWildcard("ab\xC0"), 2);
	EXPECT_EQ(FirstWildcard("abc"), -1);
	guesses.RemoveAllGuesses();
	EXPECT_EQ(SearchGuesses("?", guesses), B_OK);
	EXPECT_TRUE(guesses.Guesses().empty());
}

} // namespace
