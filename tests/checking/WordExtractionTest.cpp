#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checking/OptionFlags.h"
#include "checking/WordExtraction.h"
#include "dictionary/DictMemory.h"
#include "tests/checking/CheckingTestSupport.h"

namespace {

// One item as a short string: a word is its stored text with C (ITEM_CAPITAL),
// K (capitalize), D (digit), T (in a tag); a finding is #kind and its mark.
std::string Describe(const WordItem& item)
{
	if (item.kinds & KIND_EXTRA_SPACES)
		return "#extra";
	if (item.kinds & KIND_A_BEFORE_VOWEL)
		return "#a";
	if (item.kinds & KIND_AN_BEFORE_CONSONANT)
		return "#an";
	if (item.kinds & KIND_TWO_SPACES)
		return std::string("#two") + char(item.mark);
	if (item.kinds & KIND_SPACE_BEFORE_PUNCT)
		return std::string("#space") + char(item.mark);
	std::string s = item.text;
	std::string marks;
	if (item.flags & ITEM_CAPITAL)
		marks += 'C';
	if (item.kinds & KIND_CAPITALIZE)
		marks += 'K';
	if (item.kinds & KIND_DIGIT)
		marks += 'D';
	if (item.inTag)
		marks += 'T';
	return marks.empty() ? s : s + "/" + marks;
}

class WordExtractionTest : public testing::Test {
protected:
	void SetUp() override { options = OptionFlags(); }
	void TearDown() override
	{
		SetAllocationFailure(0);
		ReleaseItemTable();
		options = OptionFlags();
	}

	std::vector<std::string> Extract(const std::string& text)
	{
		ReleaseItemTable();
		EXPECT_TRUE(ExtractBlockWords(BlockCopy(text), 1));
		std::vector<std::string> items;
		for (int16 i = 0; i < itemCount; i++)
			items.push_back(Describe(itemTable[i]));
		return items;
	}
};

TEST_F(WordExtractionTest, ItemsAndFindings)
{
	struct Case {
		const char* text;
		void (*setOptions)();
		std::vector<std::string> items;
	};
	auto none = [] {};
	const Case cases[] = {
		{"Hello, world.", none, {"hello,/C", "world."}},
		{"don't stop", none, {"don't/K", "stop"}},
		{"See e.g. this", none, {"see/C", "e.g.", "this/K"}},
		{"A well-known fact", none, {"a/C", "well-known", "fact"}},
		{"A well-known fact", [] { options.CheckHyph = 1; }, {"a/C", "well", "known", "fact"}},
		{"Yes--no", none, {"yes/C", "no"}},
		{"Take a apple", none, {"#a", "take/C", "a", "apple"}},
		{"Take a hour, an hour, an honest one", none, {"take/C", "a", "hour,", "an", "hour,", "an", "honest", "one"}},
		{"Take an pear", none, {"#an", "take/C", "an", "pear"}},
		{"Take an Hour", none, {"take/C", "an", "hour/C"}},
		{"The end. Next", [] { options.CheckPSpace = 1; }, {"#two.", "the/C", "end.", "next/C"}},
		{"The end.  Next", [] { options.CheckPSpace = 1; }, {"the/C", "end.", "next/C"}},
		{"A word , more", none, {"#space,", "a/C", "word", "more"}},
		{"The end. next", none, {"the/C", "end.", "next/K"}},
		{"  \"quoted start", none, {"quoted/K", "start"}},
		{"<b>bold</b> text", none, {"b/KT", "bold", "b/T", "text"}},
		{"The  cat   sat", [] { options.Check2Space = 1; }, {"#extra", "#extra", "#extra", "the/C", "cat", "sat"}},
		{"Stop.  Go", [] { options.Check2Space = 1; }, {"stop./C", "go/C"}},
		{"The 3rd one", none, {"the/C", "3rd/D", "one"}},
		{"  ... !! ,, ", [] { options.Check2Space = 1; }, {}},
		{"", none, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		options = OptionFlags();
		c.setOptions();
		EXPECT_EQ(Extract(c.text), c.items);
	}
}

TEST_F(WordExtractionTest, DistancesCountFromTheBlockEnd)
{
	Extract("Hello, world.");
	ASSERT_EQ(itemCount, 2);
	// "Hello" spans bytes 0-4 of 13; the comma lies outside the span.
	EXPECT_EQ(itemTable[0].startDistance, 13);
	EXPECT_EQ(itemTable[0].endDistance, 8);
	EXPECT_EQ(itemTable[1].startDistance, 6);
	EXPECT_EQ(itemTable[1].endDistance, 1);

	// A 60-letter word keeps 51 bytes and still spans all 60.
	std::string longWord(60, 'x');
	Extract("The " + longWord + " end");
	ASSERT_EQ(itemCount, 3);
	EXPECT_EQ(strlen(itemTable[1].text), size_t(kMaxWordBytes));
	EXPECT_EQ(itemTable[1].startDistance, 64);
	EXPECT_EQ(itemTable[1].endDistance, 4);

	// The record after the last one in use holds a usable text.
	ASSERT_GT(itemCapacity, itemCount);
	EXPECT_NE(itemTable[itemCount].text, nullptr);
}

TEST_F(WordExtractionTest, UnitSeparatorsAndCurlyApostrophes)
{
	readingChunk = 1;
	std::vector<std::string> items = Extract("Do\x1Fn\xD5t go");
	readingChunk = 0;
	EXPECT_EQ(items, (std::vector<std::string>{"don't/C", "go"}));
	ASSERT_EQ(itemCount, 2);
	// The separator is counted in the word's span.
	EXPECT_EQ(itemTable[0].startDistance, 9);
	EXPECT_EQ(itemTable[0].endDistance, 3);
}

TEST_F(WordExtractionTest, TableLimits)
{
	options.Check2Space = 1;
	const std::string spaces = "x" + std::string(30000, ' ') + "x";

	// After another block, a block that needs the table beyond its growth
	// limit is refused, keeping what it added.
	EXPECT_TRUE(ExtractBlockWords(BlockCopy("some words here"), 1));
	EXPECT_FALSE(ExtractBlockWords(BlockCopy(spaces), 2));
	EXPECT_LE(itemCapacity, kMaxItemCapacity);

	// The same block into an empty table is taken, cut at the table's limit.
	ReleaseItemTable();
	const std::string more = "x" + std::string(40000, ' ') + "x";
	EXPECT_TRUE(ExtractBlockWords(BlockCopy(more), 1));
	EXPECT_EQ(itemCapacity, kMaxItemCapacity);
	EXPECT_LT(itemCount, itemCapacity);

	// No memory for the block's copy: the block is refused (and freed).
	ReleaseItemTable();
	char* block = BlockCopy("word");
	SetAllocationFailure(1);
	EXPECT_FALSE(ExtractBlockWords(block, 1));
	SetAllocationFailure(0);
	EXPECT_EQ(itemCount, 0);
	EXPECT_EQ(keptBlockCount, 0);
}

// A block's room in an empty table is reserved for as many words as
// NextWord finds in it, and 400 records more.
TEST_F(WordExtractionTest, RoomIsReservedForTheWordsNextWordFinds)
{
	const char* const texts[] = {
		"plain words here",
		"it's a well-known fact, isn't it? 1,000 and 3.14; \"quoted\" word.",
		"dashes -- and - and a--b -x x- --",
		"<p class=\"x\">in a tag</p> after>tag <",
		"unit\x1Fseparators \x1F\x1Fword\x1F and \xD5" "curly\xD5 it\xD5s",
		"accents na\x95ve \x8E\x87 \xCA nbsp\xCAword \xE9\xE6",
		"   leading and trailing   ",
		"...;;;\"\"'' ,,,",
		"",
	};
	for (int hyphens = 0; hyphens < 2; hyphens++) {
		for (uint8 chunk = 0; chunk < 2; chunk++) {
			for (const char* text : texts) {
				SCOPED_TRACE(testing::Message() << text << " hyphens " << hyphens << " chunk " << int(chunk));
				options.CheckHyph = uint8(hyphens);
				readingChunk = chunk;
				std::string copy = text;
				char word[kMaxWordBytes + 1];
				char* cursor = copy.data();
				int32 words = 0;
				while (NextWord(cursor, word, ','))
					words++;
				ReleaseItemTable();
				EXPECT_TRUE(ExtractBlockWords(BlockCopy(text), 1));
				EXPECT_EQ(itemCapacity, words == 0 ? 0 : words + 400);
				EXPECT_EQ(itemCount, words);
			}
		}
	}
	readingChunk = 0;
}

TEST_F(WordExtractionTest, BlockNumbersBeyondTheRecordAreNotChecked)
{
	EXPECT_TRUE(ExtractBlockWords(BlockCopy("teh"), int16(ITEM_BLOCK_MASK + 1)));
	EXPECT_EQ(itemCount, 0);
	EXPECT_EQ(keptBlockCount, 1);
}

TEST_F(WordExtractionTest, NextWordAndNeedsCapital)
{
	char text[] = "  Hello-- wor\x1Fld";
	char* cursor = text;
	char word[kMaxWordBytes + 1];
	NextWordInfo info;
	ASSERT_TRUE(NextWord(cursor, word, ',', &info));
	EXPECT_STREQ(word, "hello");
	EXPECT_EQ(info.capital, ITEM_CAPITAL);
	ASSERT_TRUE(NextWord(cursor, word, ',', &info));
	EXPECT_STREQ(word, "world");
	EXPECT_EQ(info.lengthInText, 6);
	EXPECT_TRUE(info.endedAtEnd);
	EXPECT_FALSE(NextWord(cursor, word, ',', &info));

	struct Case {
		const char* text;
		int32 offset;
		bool needs;
	};
	const Case cases[] = {
		{"word", 0, true}, {"  'word", 0, true}, {"Word", 0, false}, {"end. next", 5, true},
		{"end.   next", 5, true}, {"end? next", 4, true}, {"end, next", 5, false}, {"end.\"next", 5, false},
		{"   next", 2, false}, {"\x83mile", 0, false}, {"3rd", 0, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(NeedsCapital(c.text, c.offset), c.needs);
	}
}

} // namespace
