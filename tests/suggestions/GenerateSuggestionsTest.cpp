#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "checking/WordItem.h"
#include "suggestions/GuessSink.h"
#include "tests/suggestions/SuggestionTestSupport.h"

namespace {

using Rows = std::vector<std::string>;

const std::vector<std::string> kFixtureWords = {"the", "dog", "phone", "pneumonia", "etc.", "word", "cord",
	"definitely", "letter", "Paris", "hello", "tob", "to", "ant"};

bool Contains(const Rows& rows, const std::string& text)
{
	return std::find(rows.begin(), rows.end(), text) != rows.end();
}

std::string Join(const Rows& rows)
{
	std::string joined;
	for (const std::string& row : rows)
		joined += (joined.empty() ? "" : ", ") + row;
	return joined;
}

// The fixed strategies alone, in their order ("ExtGuess" off).
class GenerateSuggestionsTest : public SuggestionTest {
protected:
	void SetUp() override
	{
		SuggestionTest::SetUp();
		options.ExtGuess = 0;
		OpenDictionary(kFixtureWords);
	}
};

TEST_F(GenerateSuggestionsTest, EachStrategyFindsItsWord)
{
	struct Case {
		const char* word;
		const char* expected;
		const char* strategy;
	};
	const Case cases[] = {
		{"teh", "the", "transposition"},
		{"fone", "phone", "two-letter spelling f->ph"},
		{"definately", "definitely", "phonetic classes"},
		{"worrd", "word", "dropped letter"},
		{"leter", "letter", "doubled letter"},
		{"thedog", "the dog", "split"},
		{"THEDOG", "the dog", "split, never in capitals"},
		{"numonia", "pneumonia", "nu words"},
		{"wprd", "word", "keyboard slip"},
		{"etc", "etc.", "period variant"},
		{"paris", "Paris", "capital variant, the dictionary's text"},
		{"HELLO", "HELLO", "all-capitals variant"},
	};
	for (const Case& c : cases) {
		Rows rows = Suggest(c.word);
		EXPECT_TRUE(Contains(rows, c.expected))
			<< c.word << " (" << c.strategy << ") gave: " << Join(rows);
	}
}

TEST_F(GenerateSuggestionsTest, RulesThatMustNotFire)
{
	// The first byte is never replaced by the keyboard rule.
	EXPECT_FALSE(Contains(Suggest("qord"), "word")) << Join(Suggest("qord"));
	// The split of a capitals word is not in capitals.
	EXPECT_FALSE(Contains(Suggest("THEDOG"), "THE DOG"));
	// "nu" only at the start.
	EXPECT_TRUE(Suggest("anumonia").empty()) << Join(Suggest("anumonia"));
}

TEST_F(GenerateSuggestionsTest, CandidatesComeInStrategyOrder)
{
	SuggestionTest::TearDown();
	SuggestionTest::SetUp();
	options.ExtGuess = 0;
	// eth: transposition at 0, the: at 1, tek: phonetic (h, k in one class),
	// te: dropped letter, ten: keyboard (n below h).
	OpenDictionary({"eth", "the", "tek", "te", "ten", "zebra"});
	EXPECT_EQ(Suggest("teh"), (Rows{"eth", "the", "tek", "te", "ten"}));
	EXPECT_EQ(Suggest("TEH"), (Rows{"ETH", "THE", "TEK", "TE", "TEN"}));
}

TEST_F(GenerateSuggestionsTest, TwoByteWordRunsNoPhoneticSearch)
{
	// "tob" and "to" differ from "tab" and "ta" only by a letter of the same
	// class; no other rule turns a into o.
	EXPECT_EQ(Suggest("tab"), (Rows{"tob"}));
	EXPECT_TRUE(Suggest("ta").empty()) << Join(Suggest("ta"));
}

TEST_F(GenerateSuggestionsTest, NothingForAnEmptyWordOrWithoutDictionary)
{
	EXPECT_TRUE(Suggest("").empty());
	DictClose();
	EXPECT_TRUE(Suggest("teh").empty());
}

TEST_F(GenerateSuggestionsTest, LongWordsStayInsideTheirBuffers)
{
	// Around the 255 bytes a candidate holds, the rules that lengthen a word
	// (two-letter spellings, doubled letters, splits, "nu") are cut short,
	// and no stored word is that long: nothing is offered, nothing written
	// out of bounds.
	const char* const shapes[] = {"nu", "the", "ph"};
	for (size_t length : {253, 254, 255, 256, 257, 300}) {
		for (const char* shape : shapes) {
			std::string word = shape + std::string(length - strlen(shape), 'a');
			SCOPED_TRACE(std::string(shape) + " " + std::to_string(length));
			Rows rows = Suggest(word.c_str());
			EXPECT_TRUE(rows.empty()) << Join(rows);
		}
	}
	std::string word = "the" + std::string(251, 'd') + "og";
	Rows rows = Suggest(word.c_str());
	EXPECT_TRUE(rows.empty()) << Join(rows);
}

// Records the checking state the generator leaves at each candidate.
class StateRecorder : public GuessSink {
public:
	void offerGuess(GuessBuffer& guess, bool) override
	{
		seen.push_back({guess.String(), options.CheckCaps, capitalFlag});
		if (throwAt == int(seen.size()))
			throw std::runtime_error("sink failed");
	}

	struct Offer {
		std::string guess;
		uint8 checkCaps;
		uint16 capital;
	};
	std::vector<Offer> seen;
	int throwAt = 0;
};

TEST_F(GenerateSuggestionsTest, CheckCapsAndCapitalFlagOffAfterVariantsAndRestored)
{
	options.CheckCaps = 1;
	capitalFlag = ITEM_CAPITAL;
	StateRecorder recorder;
	GenerateSuggestions("etc", recorder);
	ASSERT_FALSE(recorder.seen.empty());
	// The variant "Etc." is tried as the caller left the state ...
	EXPECT_EQ(recorder.seen.front().guess, "etc.");
	EXPECT_EQ(recorder.seen.front().checkCaps, 1);
	EXPECT_EQ(recorder.seen.front().capital, ITEM_CAPITAL);
	EXPECT_EQ(options.CheckCaps, 1);
	EXPECT_EQ(capitalFlag, ITEM_CAPITAL);

	recorder.seen.clear();
	GenerateSuggestions("Teh", recorder);
	ASSERT_FALSE(recorder.seen.empty());
	// ... the later strategies with both off.
	EXPECT_EQ(recorder.seen.front().guess, "the");
	EXPECT_EQ(recorder.seen.front().checkCaps, 0);
	EXPECT_EQ(recorder.seen.front().capital, 0);
	EXPECT_EQ(options.CheckCaps, 1);
	EXPECT_EQ(capitalFlag, ITEM_CAPITAL);
}

TEST_F(GenerateSuggestionsTest, StateIsRestoredWhenTheSinkThrows)
{
	options.CheckCaps = 1;
	capitalFlag = ITEM_CAPITAL;
	StateRecorder recorder;
	recorder.throwAt = 1;
	EXPECT_THROW(GenerateSuggestions("teh", recorder), std::runtime_error);
	EXPECT_EQ(options.CheckCaps, 1);
	EXPECT_EQ(capitalFlag, ITEM_CAPITAL);
	// The store's lock is given back too.
	EXPECT_FALSE(DictStoreLock.IsLocked());
}

TEST_F(GenerateSuggestionsTest, AllCapitalsFollowsTheWord)
{
	GuessCollector guesses;
	GenerateSuggestions("WPRD", guesses);
	EXPECT_TRUE(allCapitals);
	EXPECT_TRUE(guesses.ContainsGuess("WORD"));
	GenerateSuggestions("Wprd", guesses);
	EXPECT_FALSE(allCapitals);
	EXPECT_TRUE(guesses.ContainsGuess("word"));
}

TEST_F(GenerateSuggestionsTest, ElidedArticleOfTheSecondLanguageStaysInFront)
{
	// Only a dictionary of language 2 takes d', l' and s' off the word and
	// puts them back in front of every candidate.
	EXPECT_FALSE(Contains(Suggest("l'teh"), "l'the")) << Join(Suggest("l'teh"));
	SuggestionTest::TearDown();
	SuggestionTest::SetUp();
	options.ExtGuess = 0;
	const std::string path = fFolder->PathOf("second.lxqd");
	ASSERT_TRUE(BuildTestDictionary(path, {"ami", "eau", "homme", "the"}));
	{
		std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
		file.seekp(4);
		file.write("\x00\x02", 2); // the header's language
		ASSERT_TRUE(file.good());
	}
	ASSERT_TRUE(OpenTestDictionary(path, DICT_READ_ONLY));
	ASSERT_EQ(DictLanguage(), 2);
	struct Case {
		const char* word;
		const char* expected;
	};
	for (const Case& c : {Case{"l'ohmme", "l'homme"}, Case{"d'aeu", "d'eau"}, Case{"S'mai", "S'ami"}}) {
		Rows rows = Suggest(c.word);
		EXPECT_TRUE(Contains(rows, c.expected)) << c.word << " gave: " << Join(rows);
	}
	EXPECT_EQ(elisionLetter, 'S');
}

} // namespace
