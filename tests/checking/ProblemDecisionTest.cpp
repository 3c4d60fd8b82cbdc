#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checking/ApplyReplacement.h"
#include "checking/BlockText.h"
#include "checking/CheckRun.h"
#include "checking/DecisionList.h"
#include "checking/ProblemPresenter.h"
#include "checking/SpellingPass.h"
#include "checking/WordExtraction.h"
#include "tests/checking/CheckingTestSupport.h"

namespace {

// What one decision says, shortly: "skip", "replace:<text>", or
// "show:<question>" with "-><correction>" when one is offered.
std::string Summary(const ProblemDecision& d)
{
	switch (d.outcome) {
		case PROBLEM_SKIP:
			return "skip";
		case PROBLEM_REPLACE_ALL:
			return std::string("replace:") + d.replacement;
		case PROBLEM_SHOW:
			break;
	}
	std::string s = std::string("show:") + d.question.String();
	if (d.hasCorrection)
		s += std::string("->") + d.correction.String();
	return s;
}

class ProblemDecisionTest : public testing::Test {
protected:
	void SetUp() override
	{
		options = OptionFlags();
		CreateDecisionList();
	}

	void TearDown() override
	{
		SetProblemShowHook(nullptr);
		ReleaseItemTable();
		FreeBlock(currentBlockText);
		currentBlockLength = 0;
		options = OptionFlags();
		presentedItem = nullptr;
		checkRun.source = DocSource(0);
	}

	// Extracts and checks one block, as the run's chunk reading does.
	void Pass(const std::string& text)
	{
		ReleaseItemTable();
		readingChunk = 1;
		EXPECT_TRUE(ExtractBlockWords(BlockCopy(text), 1));
		SpellingPass();
		readingChunk = 0;
	}

	// The decision for every problem of the block, against a fresh copy
	// of it (as the run reads the block again to present).
	std::vector<std::string> Decisions(const std::string& text)
	{
		BAutolock lock(DictStoreLock);
		Pass(text);
		std::vector<std::string> out;
		for (int16 i = 0; i < checkRun.problemCount; i++) {
			char* block = BlockCopy(text);
			WordText question;
			ProblemDecision d = DecideProblem(block, &itemTable[i], 1, &question);
			if (d.outcome == PROBLEM_SHOW) {
				EXPECT_STREQ(question.String(), d.question.String());
			}
			fLast = d;
			out.push_back(Summary(d));
			FreeBlock(block);
		}
		return out;
	}

	// Decides problem i of the block held in currentBlockText.
	ProblemDecision DecideCurrent(int16 i)
	{
		return DecideProblem(currentBlockText, &itemTable[i], 1, &questionBuffer);
	}

	ProblemDecision fLast;
	FixtureDictionary dictionary;
	AlertCapture alerts;
};

TEST_F(ProblemDecisionTest, EachKindUnderItsOption)
{
	struct Case {
		const char* name;
		const char* text;
		void (*setOptions)();
		std::vector<std::string> decisions;
	};
	auto none = [] {};
	const Case cases[] = {
		{"spelling", "The teh cat", none, {"show:teh"}},
		{"spelling with a capital", "The Teh, cat", none, {"show:Teh"}},
		{"digit", "The 3rd cat", none, {"show:3rd"}},
		{"digit, CheckNum off", "The 3rd cat", [] { options.CheckNum = 0; }, {"skip"}},
		{"capitalize", "The end. next", none, {"show:next"}},
		{"capitalize, CheckPCap off", "The end. next", [] { options.CheckPCap = 0; }, {"skip"}},
		{"capitalize and misspelled, CheckPCap off", "The end. nxt", [] { options.CheckPCap = 0; },
			{"show:nxt"}},
		{"two spaces", "The end. Next", [] { options.CheckPSpace = 1; }, {"show:. ->.  "}},
		{"space before punctuation", "The word , end", none, {"show: ,->,"}},
		{"extra spaces", "The  end", [] { options.Check2Space = 1; }, {"show:  -> "}},
		{"a before a vowel", "Take a apple", none, {"show:a apple->an apple"}},
		{"an before a consonant", "An pear is", none, {"show:An pear->A pear"}},
		{"repeated", "The the cat", none, {"show:The the"}},
		{"repeated over a line end", "The cat\ncat", none, {"show:cat\ncat"}},
		{"repeated with a comma", "The cat, cat", none, {"skip"}},
		{"repeated number", "The 1 1 cat", none, {"skip"}},
		{"proper noun", "The paris", none, {"show:paris"}},
		{"in a tag, HTML on", "The <teh> cat", [] { options.HTML = 1; }, {"skip"}},
		{"in a tag, HTML off", "The <teh> cat", none, {"show:teh"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		options = OptionFlags();
		c.setOptions();
		EXPECT_EQ(Decisions(c.text), c.decisions);
	}
}

TEST_F(ProblemDecisionTest, OptionsSwitchedOffAfterThePass)
{
	struct Case {
		const char* name;
		const char* text;
		void (*before)();
		void (*after)();
	};
	const Case cases[] = {
		{"CheckSpcPunc", "The word , end", [] {}, [] { options.CheckSpcPunc = 0; }},
		{"CheckPSpace", "The end. Next", [] { options.CheckPSpace = 1; }, [] { options.CheckPSpace = 0; }},
		{"Check2Space", "The  end", [] { options.Check2Space = 1; }, [] { options.Check2Space = 0; }},
		{"CheckAn", "Take a apple", [] {}, [] { options.CheckAn = 0; }},
		{"CheckDup", "The the cat", [] {}, [] { options.CheckDup = 0; }},
		{"CheckCaps", "The paris", [] {}, [] { options.CheckCaps = 0; }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		options = OptionFlags();
		c.before();
		BAutolock lock(DictStoreLock);
		Pass(c.text);
		ASSERT_EQ(checkRun.problemCount, 1);
		c.after();
		char* block = BlockCopy(c.text);
		ProblemDecision d = DecideProblem(block, &itemTable[0], 1, &questionBuffer);
		EXPECT_EQ(d.outcome, PROBLEM_SKIP);
		FreeBlock(block);
	}
}

TEST_F(ProblemDecisionTest, MessageFieldsAndGuesses)
{
	Decisions("The teh cat");
	EXPECT_EQ(fLast.errType, int16(KIND_SPELLING));
	EXPECT_EQ(fLast.isDouble, 0);
	EXPECT_TRUE(fLast.wantGuesses);
	EXPECT_FALSE(fLast.capitalizeGuesses);
	EXPECT_EQ(fLast.start, 4);
	EXPECT_EQ(fLast.end, 7);

	Decisions("The end. next");
	EXPECT_FALSE(fLast.wantGuesses);
	EXPECT_TRUE(fLast.capitalizeGuesses);

	Decisions("The the cat");
	EXPECT_EQ(fLast.isDouble, int16(ITEM_REPEATED));
	EXPECT_FALSE(fLast.wantGuesses);
	EXPECT_EQ(fLast.end, 7);

	options.doAGuess = 0;
	Decisions("The teh cat");
	EXPECT_FALSE(fLast.wantGuesses);
}

TEST_F(ProblemDecisionTest, WordAddedSinceThePassIsSkipped)
{
	BAutolock lock(DictStoreLock);
	Pass("The teh cat");
	ASSERT_EQ(checkRun.problemCount, 1);
	int32 position;
	DictLookup("teh", position);
	DictInsertWord("teh");
	char* block = BlockCopy("The teh cat");
	EXPECT_EQ(DecideProblem(block, &itemTable[0], 1, &questionBuffer).outcome, PROBLEM_SKIP);
	FreeBlock(block);
}

TEST_F(ProblemDecisionTest, SkipAllHoldsForTheRestOfARun)
{
	EXPECT_EQ(Decisions("The teh cat"), std::vector<std::string>{"show:teh"});
	// Plain Skip records nothing; Skip All does.
	RecordSkip("teh");
	EXPECT_EQ(Decisions("The teh cat"), std::vector<std::string>{"show:teh"});
	options.QuickSkip = 1;
	RecordSkip("teh");
	options.QuickSkip = 0;
	EXPECT_EQ(Decisions("Teh and teh"), (std::vector<std::string>{"show:Teh", "skip"}));

	// The next run asks again.
	EmptyDecisionList();
	EXPECT_EQ(DecisionListUsed(), 1);
	EXPECT_EQ(Decisions("The teh cat"), std::vector<std::string>{"show:teh"});
}

TEST_F(ProblemDecisionTest, ReplaceAllAnswersWithoutAsking)
{
	options.QuickReplace = 1;
	Decisions("The teh cat");
	RecordReplace("teh", "the");
	RecordReplace("teh", "tea"); // already there: the first stays
	options.QuickReplace = 0;
	EXPECT_EQ(Decisions("A teh cat"), std::vector<std::string>{"replace:the"});

	// The run's call answers at once.
	BAutolock lock(DictStoreLock);
	Pass("The teh cat");
	char* block = BlockCopy("The teh cat");
	checkRun.waitingForUser = 1;
	int shown = 0;
	static int* sShown;
	sShown = &shown;
	SetProblemShowHook([](const ProblemDecision&) { (*sShown)++; });
	PresentProblem(block, &itemTable[0], 1, &questionBuffer);
	EXPECT_EQ(shown, 0);
	EXPECT_EQ(checkRun.waitingForUser, 0);
	ASSERT_NE(checkRun.chosenReplacement.load(), nullptr);
	EXPECT_STREQ(checkRun.chosenReplacement, "the");
	FreeBlock(block);

	// A problem not on the list goes to the hook and the run waits.
	Pass("The cat zzz");
	block = BlockCopy("The cat zzz");
	checkRun.waitingForUser = 1;
	PresentProblem(block, &itemTable[0], 1, &questionBuffer);
	EXPECT_EQ(shown, 1);
	EXPECT_EQ(checkRun.waitingForUser, 1);
	EXPECT_EQ(checkRun.chosenReplacement.load(), nullptr);
	checkRun.waitingForUser = 0;
	FreeBlock(block);
}

TEST_F(ProblemDecisionTest, CapitalisationSkipsAreNotRecorded)
{
	options.CheckPCap = 1;
	EXPECT_EQ(Decisions("The end. next"), std::vector<std::string>{"show:next"});
	options.QuickSkip = 1;
	RecordSkip("next");
	options.QuickSkip = 0;
	EXPECT_EQ(DecisionListUsed(), 1);
	EXPECT_EQ(Decisions("The end. next"), std::vector<std::string>{"show:next"});
}

TEST_F(ProblemDecisionTest, AFullListAlertsOnce)
{
	Decisions("The teh cat"); // a spelling item is the presented one
	options.QuickSkip = 1;
	options.QuickReplace = 1;
	std::string filler(200, 'q');
	for (int i = 0; i < 200; i++) {
		std::string word = filler + std::to_string(1000 + i);
		RecordReplace(word.c_str(), word.c_str());
	}
	EXPECT_EQ(CapturedAlerts(),
		std::vector<std::string>{"Not enough memory to globally skip or replace any more words "});
	EXPECT_LT(DecisionListUsed(), 0x7FFF);
	EXPECT_NE(decisionListFull, 0);
	RecordSkip("zzz");
	EXPECT_FALSE(SkipReplaceLookup("zzz", nullptr));
	EXPECT_EQ(CapturedAlerts().size(), 1u);
	// What was recorded before still holds.
	std::string first = filler + "1000";
	const char* replacement = nullptr;
	EXPECT_TRUE(SkipReplaceLookup(first.c_str(), &replacement));
	EXPECT_STREQ(replacement, first.c_str());
}

TEST_F(ProblemDecisionTest, EntriesStayInWordOrder)
{
	Decisions("The teh cat");
	options.QuickSkip = 1;
	options.QuickReplace = 1;
	RecordSkip("pear");
	RecordReplace("apple", "Apple");
	RecordSkip("cat");
	RecordSkip("apple");
	EXPECT_EQ(DecisionListUsed(), 1 + 6 + (2 * 7 + 5 + 1) + 5);
	const char* replacement = nullptr;
	EXPECT_TRUE(SkipReplaceLookup("apple", &replacement));
	EXPECT_STREQ(replacement, "Apple");
	EXPECT_TRUE(SkipReplaceLookup("cat", &replacement));
	EXPECT_EQ(replacement, nullptr);
	EXPECT_TRUE(SkipReplaceLookup("pear", &replacement));
	EXPECT_FALSE(SkipReplaceLookup("peach", &replacement));
	EXPECT_FALSE(SkipReplaceLookup("apple\x01" "Apple", &replacement));
}

TEST_F(ProblemDecisionTest, ReplacementsKeepLaterProblemsInPlace)
{
	const std::string text = "The teh cat. A zzz end";
	currentBlockText = BlockCopy(text);
	currentBlockLength = int32(text.size());
	checkRun.source = SOURCE_CLIPBOARD;
	BAutolock lock(DictStoreLock);
	Pass(text);
	ASSERT_EQ(checkRun.problemCount, 2);

	ProblemDecision d = DecideCurrent(0);
	ASSERT_EQ(d.outcome, PROBLEM_SHOW);
	ApplyReplacement("thoroughly", &itemTable[0]);
	EXPECT_STREQ(currentBlockText, "The thoroughly cat. A zzz end");
	EXPECT_EQ(currentBlockLength, int32(strlen(currentBlockText)));

	d = DecideCurrent(1);
	ASSERT_EQ(d.outcome, PROBLEM_SHOW);
	EXPECT_STREQ(questionBuffer.String(), "zzz");
	ApplyReplacement("", &itemTable[1]);
	EXPECT_STREQ(currentBlockText, "The thoroughly cat. A  end");

	// A repeated pair is replaced whole; a long word too.
	FreeBlock(currentBlockText);
	std::string longWord(60, 'y');
	const std::string second = "The the cat " + longWord + " end";
	currentBlockText = BlockCopy(second);
	currentBlockLength = int32(second.size());
	Pass(second);
	ASSERT_EQ(checkRun.problemCount, 2);
	d = DecideCurrent(0);
	ASSERT_EQ(d.outcome, PROBLEM_SHOW);
	ApplyReplacement("The", &itemTable[0]);
	d = DecideCurrent(1);
	ASSERT_EQ(d.outcome, PROBLEM_SHOW);
	EXPECT_EQ(questionBuffer.Length(), size_t(kMaxWordBytes));
	ApplyReplacement("why", &itemTable[1]);
	EXPECT_STREQ(currentBlockText, "The cat why end");
}

// An article, its separator and the next word make the question and the
// correction while both fit 255 bytes; past that the article alone is asked
// about and corrected, and the separator and word stay as they are.
TEST_F(ProblemDecisionTest, ArticlesAcrossLongSeparatorsAndWords)
{
	struct Case {
		const char* name;
		std::string article;
		size_t spaces;
		std::string word;
		bool whole; // the question holds the separator and the word
	};
	const std::string longWord = "o" + std::string(299, 'x');
	const Case cases[] = {
		{"correction just fits", "a", 248, "apple", true},
		{"question fits, correction does not", "a", 249, "apple", false},
		{"a long separator", "a", 253, "apple", false},
		{"a very long separator", "a", 1000, "apple", false},
		{"an: question just fits", "An", 249, "pear", true},
		{"an: question one byte over", "An", 250, "pear", false},
		{"a word longer than a question", "a", 1, longWord, false},
	};
	checkRun.source = SOURCE_CLIPBOARD;
	BAutolock lock(DictStoreLock);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const std::string separator(c.spaces, ' ');
		const std::string text = "Take " + c.article + separator + c.word;
		FreeBlock(currentBlockText);
		currentBlockText = BlockCopy(text);
		currentBlockLength = int32(text.size());
		Pass(text);
		ASSERT_GE(checkRun.problemCount, 1);
		ProblemDecision d = DecideCurrent(0);
		ASSERT_EQ(d.outcome, PROBLEM_SHOW);
		ASSERT_TRUE(d.hasCorrection);
		const bool an = c.article.size() == 2;
		const std::string corrected = an ? "A" : "an";
		const std::string rest = c.whole ? separator + c.word : "";
		EXPECT_EQ(std::string(questionBuffer.String()), c.article + rest);
		EXPECT_EQ(std::string(d.correction.String()), corrected + rest);
		EXPECT_LE(d.question.Length(), size_t(kWordBufferSize - 1));
		ApplyReplacement(d.correction.String(), &itemTable[0]);
		EXPECT_EQ(std::string(currentBlockText), "Take " + corrected + separator + c.word);
	}
}

// A repeated pair too long for a question is not asked about as a pair.
TEST_F(ProblemDecisionTest, RepeatedPairsTooLongForAQuestion)
{
	const std::string separator(260, ' ');
	EXPECT_EQ(Decisions("The cat" + separator + "cat"), std::vector<std::string>{"skip"});
	EXPECT_EQ(Decisions("The zzz" + separator + "zzz"), (std::vector<std::string>{"show:zzz", "show:zzz"}));
	EXPECT_EQ(fLast.isDouble, 0);
	EXPECT_EQ(Decisions("The cat" + std::string(200, ' ') + "cat"),
		std::vector<std::string>{"show:cat" + std::string(200, ' ') + "cat"});
}

} // namespace
