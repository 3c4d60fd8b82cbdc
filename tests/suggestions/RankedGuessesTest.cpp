#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "dictionary/DictStore.h"
#include "suggestions/GuessCost.h"
#include "tests/suggestions/SuggestionTestSupport.h"

namespace {

using Rows = std::vector<std::string>;

// Real misspellings, the word meant, and the words a checker could take
// for it. Mac Roman.
const std::vector<std::string> kWords = {"the", "thee", "ten", "tea", "dog", "word", "world", "ward", "wore",
	"cord", "until", "unto", "untie", "definite", "definitely", "defiantly", "separate", "desperate",
	"government", "governments", "averment", "receive", "relieve", "occurrence", "occurrences", "phone", "fine",
	"fane", "done", "don't", "dent", "doesn't", "does", "caf\x8E", "necessary", "accommodate", "because",
	"beckons", "their", "tier", "acquire", "across", "actress", "believe", "belief", "Paris", "parish",
	"address", "adders", "beginning", "begging", "tomorrow", "tumor", "etc.", "pneumonia", "funny", "DuPont"};

// Commonness beside the dictionary: the everyday words common, the rest rare.
const char* const kLevels = "the\t10\nword\t10\nworld\t10\nuntil\t10\ndefinitely\t20\nseparate\t20\n"
							"government\t20\nreceive\t20\noccurrence\t35\nphone\t20\ndon't\t10\ndoesn't\t10\n"
							"necessary\t20\nbecause\t10\ntheir\t10\nacquire\t35\nacross\t10\nbelieve\t10\n"
							"address\t20\nbeginning\t20\ntomorrow\t10\n";

class RankedGuessesTest : public SuggestionTest {
protected:
	void SetUp() override
	{
		SuggestionTest::SetUp();
		std::ofstream(fFolder->PathOf("fixture.levels")) << kLevels;
		OpenDictionary(kWords);
	}
};

TEST_F(RankedGuessesTest, TheWordMeantComesFirst)
{
	struct Case {
		const char* misspelled;
		const char* first;
		const char* edit;
	};
	const Case cases[] = {
		{"goverment", "government", "a letter left out"},
		{"untill", "until", "a letter too many"},
		{"recieve", "receive", "two letters swapped"},
		{"seperate", "separate", "a vowel for another"},
		{"wprd", "word", "a key next to the right one"},
		{"qord", "word", "the first key next to the right one"},
		{"fone", "phone", "a sound spelled another way"},
		{"neccesary", "necessary", "two edits, doubled letters"},
		{"ocurrance", "occurrence", "two edits"},
		{"acommodate", "accommodate", "two doubled letters written once"},
		{"becuase", "because", "a swap away from the end"},
		{"thier", "their", "a swap of vowels"},
		{"aquire", "acquire", "c before q"},
		{"accross", "across", "a doubled letter too many"},
		{"beleive", "believe", "ie and ei"},
		{"adress", "address", "a doubled letter written once"},
		{"begining", "beginning", "a doubled letter written once"},
		{"tommorow", "tomorrow", "two edits of doubled letters"},
		{"dont", "don't", "the apostrophe left out"},
		{"does\xD5nt", "doesn\xD5t", "a typographic apostrophe, kept"},
		{"cafe", "caf\x8E", "the accent left out"},
		{"Teh", "The", "capitals as the misspelling has them"},
		{"TEH", "THE", "all capitals"},
		{"thedog", "the dog", "two words run together"},
		{"THEDOG", "the dog", "a split never in capitals"},
		{"numonia", "pneumonia", "pn for n"},
		{"etc", "etc.", "the period left out"},
		{"dupnot", "DuPont", "capitals inside the word"},
		{"teh", "the", "a common word before a rare one"},
	};
	for (const Case& c : cases) {
		const Rows rows = Suggest(c.misspelled);
		ASSERT_FALSE(rows.empty()) << c.misspelled << ": " << c.edit;
		EXPECT_EQ(rows[0], c.first) << c.misspelled << " (" << c.edit << ") gave " << ::testing::PrintToString(rows);
	}
}

TEST_F(RankedGuessesTest, KeepsEveryCandidateOfTheFixedStrategies)
{
	for (const char* word : {"teh", "wprd", "fone", "thedog", "THEDOG", "numonia", "etc", "untill", "dont", "Teh"}) {
		options.ExtGuess = 0;
		const Rows plain = Suggest(word);
		options.ExtGuess = 1;
		const Rows ranked = Suggest(word);
		// The ranked list writes every guess with the question's capital.
		auto lowered = [](Rows rows) {
			for (std::string& row : rows)
				row[0] = char(tolower(row[0]));
			return rows;
		};
		const Rows ranks = lowered(ranked);
		for (const std::string& row : lowered(plain))
			EXPECT_NE(std::find(ranks.begin(), ranks.end(), row), ranks.end()) << word << ": " << row;
	}
}

TEST_F(RankedGuessesTest, AWordAddedIsFoundAtOnce)
{
	SuggestionTest::TearDown();
	SuggestionTest::SetUp();
	const std::string path = fFolder->PathOf("growing.lxqd");
	ASSERT_TRUE(BuildTestDictionary(path, {"the", "word"}));
	ASSERT_TRUE(OpenTestDictionary(path, DICT_READ_WRITE));
	EXPECT_EQ(Suggest("zeb"), Rows {});
	{
		BAutolock lock(DictStoreLock);
		DictInsertWord("zebu");
	}
	EXPECT_EQ(Suggest("zeb"), Rows {"zebu"});
}

// Hyphenated words: the parts the checker takes stay as typed, the others
// are corrected.
class CompoundGuessesTest : public SuggestionTest {
protected:
	void SetUp() override
	{
		SuggestionTest::SetUp();
		OpenDictionary({"the", "ten", "tea", "dog", "dig", "well", "known", "mother", "in", "law", "year", "old",
			"x-ray", "ray", "rays", "state", "of", "art", "don't", "know", "Paris"});
	}
};

TEST_F(CompoundGuessesTest, CorrectsTheMisspelledPartsAndKeepsTheRest)
{
	struct Case {
		const char* misspelled;
		const char* first;
	};
	const Case cases[] = {
		{"teh-dog", "the-dog"},
		{"well-knwon", "well-known"},
		{"mother-in-lwa", "mother-in-law"},
		{"teh-dgo", "the-dog"}, // two parts corrected
		{"3-yeer-old", "3-year-old"}, // a number is a part the checker takes
		{"state-of-teh-art", "state-of-the-art"},
		{"Teh-Dog", "The-Dog"}, // the capitals of each part as typed
		{"dog-Teh", "dog-The"},
		{"TEH-DOG", "THE-DOG"},
		{"the-DGO", "the-DOG"},
		{"dont-knwo", "don't-know"},
		{"don\xD5t-knwo", "don\xD5t-know"}, // the typographic apostrophe kept
		{"paris-dgo", "paris-dog"}, // a kept part stays as it was typed
		{"mother-inlaw", "mother-in-law"}, // a part split in two stays hyphenated
		{"Mother-Inlaw", "Mother-In-Law"},
	};
	for (const Case& c : cases) {
		const Rows rows = Suggest(c.misspelled);
		ASSERT_FALSE(rows.empty()) << c.misspelled;
		EXPECT_EQ(rows[0], c.first) << c.misspelled << " gave " << ::testing::PrintToString(rows);
		Rows sorted = rows;
		std::sort(sorted.begin(), sorted.end());
		EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << c.misspelled << ": a repeat";
	}
}

TEST_F(CompoundGuessesTest, KeepsTheGuessesForTheWholeWord)
{
	// "x-ray" is found both whole (two letters swapped) and by its part.
	const Rows rows = Suggest("x-rya");
	EXPECT_EQ(std::count(rows.begin(), rows.end(), "x-ray"), 1) << ::testing::PrintToString(rows);
	EXPECT_EQ(rows[0], "x-ray");
	options.ExtGuess = 0;
	EXPECT_EQ(Suggest("x-rya"), Rows {"x-ray"}) << "the fixed strategies alone make no compounds";
}

TEST_F(CompoundGuessesTest, LeavesOutWhatIsNoCompound)
{
	// An empty part, or more misspelled parts than a slip makes.
	for (const char* word : {"teh-", "-teh", "teh--dog", "teh-dgo-tae-lwa"}) {
		for (const std::string& row : Suggest(word))
			EXPECT_EQ(row.find('-'), std::string::npos) << word << ": " << row;
	}
}

TEST_F(CompoundGuessesTest, ManyPartsCostNoMoreThanTheirSlips)
{
	std::string word = "dog";
	for (int i = 0; i < 39; i++)
		word += i == 20 ? "-teh" : "-dog";
	std::string meant = word;
	meant.replace(meant.find("teh"), 3, "the");
	ASSERT_LT(word.size(), 255u);
	const Rows rows = Suggest(word.c_str());
	ASSERT_FALSE(rows.empty());
	EXPECT_EQ(rows[0], meant);
}

TEST(GuessCostTest, CheapSlipsCostLessThanPlainEdits)
{
	const GuessCost cost("recieve");
	EXPECT_EQ(cost.Distance("recieve"), 0);
	EXPECT_LT(cost.Distance("receive"), kEditCost); // swap
	EXPECT_EQ(cost.Distance("recieved"), kEditCost); // a letter more
	EXPECT_LT(GuessCost("fone").Distance("phone"), kEditCost); // f for ph
	EXPECT_LT(GuessCost("leter").Distance("letter"), kEditCost); // doubled
	EXPECT_LT(GuessCost("wprd").Distance("word"), GuessCost("wzrd").Distance("word")); // key next to it
	EXPECT_EQ(GuessCost("abc").Distance("xyz"), 3 * kEditCost);
}

} // namespace
