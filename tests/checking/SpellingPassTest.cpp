#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checking/CheckRun.h"
#include "checking/SpellingPass.h"
#include "checking/WordExtraction.h"
#include "dictionary/DictStore.h"
#include "tests/checking/CheckingTestSupport.h"

namespace {

void ResetChecking()
{
	ReleaseItemTable();
	options = OptionFlags();
	capitalFlag = 0;
	readingChunk = 0;
}

// The problems of a chunk of blocks, in the order the pass leaves them:
// "block:text as written" plus S (spelling), P (proper noun), R
// (repeated), K (capitalize), X (a punctuation finding).
std::vector<std::string> Problems(const std::vector<std::string>& blocks)
{
	BAutolock lock(DictStoreLock);
	ReleaseItemTable();
	int16 number = 1;
	for (const std::string& text : blocks)
		EXPECT_TRUE(ExtractBlockWords(BlockCopy(text), number++));
	SpellingPass();
	EXPECT_EQ(itemCount, 0);
	EXPECT_EQ(keptBlockCount, 0);
	std::vector<std::string> problems;
	for (int16 i = 0; i < checkRun.problemCount; i++) {
		const WordItem& item = itemTable[i];
		const std::string& text = blocks[size_t(ItemBlock(item) - 1)];
		size_t start = text.size() - size_t(item.startDistance);
		size_t end = text.size() - size_t(item.endDistance);
		std::string s = std::to_string(ItemBlock(item)) + ":" + text.substr(start, end - start) + "/";
		if (item.kinds & KIND_SPELLING)
			s += 'S';
		if (item.kinds & KIND_PROPER_NOUN)
			s += 'P';
		if (item.offset & ITEM_REPEATED)
			s += 'R';
		if (item.kinds & KIND_CAPITALIZE)
			s += 'K';
		if (item.kinds & 0xDC)
			s += 'X';
		EXPECT_TRUE(item.flags & ITEM_PROBLEM) << s;
		problems.push_back(s);
	}
	return problems;
}

class SpellingPassTest : public testing::Test {
protected:
	void SetUp() override { options = OptionFlags(); }
	void TearDown() override { ResetChecking(); }

	FixtureDictionary dictionary;
};

TEST_F(SpellingPassTest, CheckWordRules)
{
	struct Case {
		const char* word; // as extraction stores it
		uint16 capital;
		bool checkCaps;
		bool bad;
		const char* after;
		bool properNoun;
	};
	const Case cases[] = {
		{"paris", ITEM_CAPITAL, true, false, "Paris", false},
		{"paris", 0, true, true, "paris", true},
		{"paris", 0, false, false, "paris", false},
		{"hELLO", ITEM_CAPITAL, true, false, "hELLO", false},
		{"word.", 0, true, false, "word", false},
		{"word,\"", 0, true, false, "word", false},
		{"teh", ITEM_CAPITAL, true, true, "Teh", false},
		{"teh.", 0, true, true, "teh", false},
		{"12:30", 0, true, false, "12:30", false},
		{"3.14", 0, true, false, "3.14", false},
		{"3rd", 0, true, true, "3rd", false},
		{"", 0, true, false, "", false},
	};
	BAutolock lock(DictStoreLock);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.word);
		options.CheckCaps = c.checkCaps ? 1 : 0;
		capitalFlag = c.capital;
		properNounFound = false;
		char text[kWordBufferSize];
		strcpy(text, c.word);
		EXPECT_EQ(CheckWord(text), c.bad);
		EXPECT_STREQ(text, c.after);
		EXPECT_EQ(properNounFound, c.properNoun);
	}
}

TEST_F(SpellingPassTest, ProblemsOfAChunk)
{
	struct Case {
		const char* name;
		std::vector<std::string> blocks;
		void (*setOptions)();
		std::vector<std::string> problems;
	};
	auto none = [] {};
	const Case cases[] = {
		{"proper nouns", {"Paris and the paris"}, none, {"1:paris/P"}},
		{"proper nouns, CheckCaps off", {"Paris and the paris"}, [] { options.CheckCaps = 0; }, {}},
		{"capitals and marks", {"HELLO word. The word,\" end"}, none, {}},
		{"numbers", {"The 12:30 and 3.14 and -5 and 3rd"}, none, {"1:3rd/S"}},
		{"repeated", {"The the cat and the the dog"}, none, {"1:The/R", "1:the/R"}},
		{"repeated, CheckDup off", {"The the cat"}, [] { options.CheckDup = 0; }, {}},
		{"repeated with punctuation", {"The cat. cat, dog"}, none, {"1:cat/R", "1:cat/K"}},
		{"extra spaces between", {"The  the cat"}, [] { options.Check2Space = 1; }, {"1:  /X"}},
		{"extra spaces off", {"The  the cat"}, none, {"1:The/R"}},
		{"document order", {"zzz and teh", "No, teh cat", "Qqq"}, none,
			{"1:zzz/SK", "1:teh/S", "2:teh/S", "3:Qqq/S"}},
		{"not across blocks", {"The end", "end"}, none, {"2:end/K"}},
		{"findings count", {"A word , and a apple"}, none, {"1: ,/X", "1:a/X"}},
		// An article and the finding on it, however the word's scan began:
		// after one space, two, or the line end a block may begin with.
		{"repeated article", {"See a a cat", "The  a a cat", "\nA a cat", "\r\nan dog"}, none,
			{"1:a/X", "1:a/R", "2:a/X", "2:a/R", "3:A/X", "3:A/R", "4:an/X", "4:an/K"}},
		{"article at a line start inside a block", {"The cat\na apple"}, none, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		options = OptionFlags();
		c.setOptions();
		EXPECT_EQ(Problems(c.blocks), c.problems);
	}
}

// The three sorts leave the table in exactly the order a heap sort of the
// items by the plain orders leaves it, ties included; at one place a
// punctuation finding comes before a word.
TEST_F(SpellingPassTest, SortsMatchAHeapSortOfTheItems)
{
	auto findingFirst = [](const WordItem& a, const WordItem& b) {
		return (a.kinds & KIND_A_BEFORE_VOWEL) != 0 && (b.kinds & KIND_A_BEFORE_VOWEL) == 0;
	};
	// Block, then place: items at one place are ordered by their kind
	// alone, whatever their offsets.
	auto positionOrder = [&](const WordItem& a, const WordItem& b) {
		if (ItemBlock(a) != ItemBlock(b))
			return ItemBlock(a) < ItemBlock(b);
		if (a.startDistance != b.startDistance)
			return a.startDistance > b.startDistance;
		return findingFirst(a, b);
	};
	auto dictionaryOrder = [](const WordItem& a, const WordItem& b) {
		int16 order = DictCompare(a.text, b.text);
		if (order != 0)
			return order < 0;
		return (a.flags & ITEM_CAPITAL) == 0 && (b.flags & ITEM_CAPITAL) != 0;
	};
	auto presentationOrder = [&](const WordItem& a, const WordItem& b) {
		if ((a.flags & ITEM_PROBLEM) != (b.flags & ITEM_PROBLEM))
			return (a.flags & ITEM_PROBLEM) != 0;
		return positionOrder(a, b);
	};
	// Words that share long prefixes and differ in case.
	const char* const words[] = {"a", "A", "ab", "aB", "abcdefgh", "abcdefghi", "ABCDEFGHi", "abcdefghI",
		"zebra", "Zebra", "ab'", "\x8a\x80", "the", "the."};
	std::mt19937 random(7);
	std::vector<WordItem> table(3000);
	for (WordItem& item : table) {
		item = WordItem{};
		item.text = const_cast<char*>(words[random() % std::size(words)]);
		item.flags = uint16(1 + random() % 3) | (random() % 2 ? ITEM_CAPITAL : 0) | (random() % 4 ? 0 : ITEM_PROBLEM);
		item.startDistance = int32(random() % 200);
		item.offset = uint16(random() % 3);
		item.kinds = random() % 5 == 0 ? uint32(KIND_A_BEFORE_VOWEL) : 0u;
	}
	auto same = [](const std::vector<WordItem>& expected, const WordItem* actual) {
		for (size_t i = 0; i < expected.size(); i++) {
			if (memcmp(&expected[i], &actual[i], sizeof(WordItem)) != 0)
				return testing::AssertionFailure() << "first difference at " << i;
		}
		return testing::AssertionSuccess();
	};
	WordItem* savedTable = itemTable;
	int16 savedCount = itemCount;
	itemTable = table.data();
	itemCount = int16(table.size());
	std::vector<WordItem> expected = table;
	std::make_heap(expected.begin(), expected.end(), dictionaryOrder);
	std::sort_heap(expected.begin(), expected.end(), dictionaryOrder);
	SortItemsByDictionary();
	EXPECT_TRUE(same(expected, itemTable)) << "dictionary order";
	std::make_heap(expected.begin(), expected.end(), positionOrder);
	std::sort_heap(expected.begin(), expected.end(), positionOrder);
	SortItemsByPosition();
	EXPECT_TRUE(same(expected, itemTable)) << "position order";
	std::make_heap(expected.begin(), expected.end(), presentationOrder);
	std::sort_heap(expected.begin(), expected.end(), presentationOrder);
	SortItemsForPresentation();
	EXPECT_TRUE(same(expected, itemTable)) << "presentation order";
	itemTable = savedTable;
	itemCount = savedCount;
}

// A table of words alone in document order (as extraction leaves it without
// punctuation findings) is checked without being sorted; it must end
// exactly as the sorting pass leaves the same items handed over in any
// other order.
TEST_F(SpellingPassTest, WordsInDocumentOrderEndAsSortedOnes)
{
	const char* const words[] = {"the", "the", "cat", "teh", "paris", "Paris", "zzz", "hello.", "word,", "12:30",
		"3rd", "dog", "dog", "and", "qqq", "well-known", "HELLO", "apple's"};
	std::mt19937 random(11);
	struct Word {
		std::string text;
		uint16 flags;
	};
	std::vector<Word> document;
	for (int i = 0; i < 1500; i++) {
		const uint16 capital = random() % 3 == 0 ? ITEM_CAPITAL : 0;
		document.push_back({words[random() % std::size(words)], uint16((1 + i / 100) | capital)});
	}
	// The pass over the items in the order of `order`; the table as it
	// leaves it, one line per item, and the problem count.
	auto pass = [&](const std::vector<size_t>& order) {
		std::vector<std::string> texts;
		for (const Word& word : document)
			texts.push_back(word.text);
		std::vector<WordItem> table(document.size() + 1);
		for (size_t k = 0; k < order.size(); k++) {
			const size_t i = order[k];
			WordItem& item = table[k];
			item = WordItem{};
			item.text = texts[i].data();
			item.flags = document[i].flags;
			item.startDistance = int32(2000 - (i % 100) * 10);
			item.endDistance = item.startDistance - int32(texts[i].size());
			item.offset = uint16((i % 100) * 10);
		}
		WordItem* savedTable = itemTable;
		const int16 savedCapacity = itemCapacity;
		itemTable = table.data();
		itemCount = int16(order.size());
		itemCapacity = int16(table.size());
		SpellingPass();
		std::vector<std::string> left;
		left.push_back("problems " + std::to_string(checkRun.problemCount));
		for (size_t k = 0; k < order.size(); k++) {
			const WordItem& item = table[k];
			left.push_back(std::to_string(item.flags) + " " + std::to_string(item.offset) + " "
				+ std::to_string(item.kinds) + " " + std::to_string(item.startDistance) + " " + item.text);
		}
		itemTable = savedTable;
		itemCapacity = savedCapacity;
		return left;
	};
	std::vector<size_t> inOrder(document.size());
	for (size_t i = 0; i < inOrder.size(); i++)
		inOrder[i] = i;
	std::vector<size_t> shuffled = inOrder;
	std::shuffle(shuffled.begin(), shuffled.end(), random);
	BAutolock lock(DictStoreLock);
	const std::vector<std::string> sorted = pass(shuffled);
	EXPECT_EQ(pass(inOrder), sorted);
	options.CheckDup = 0;
	EXPECT_EQ(pass(inOrder), pass(shuffled));
}

TEST_F(SpellingPassTest, SameWord)
{
	EXPECT_TRUE(SameWord("the", "the"));
	EXPECT_TRUE(SameWord("the", "THE"));
	EXPECT_TRUE(SameWord("the,", "the."));
	EXPECT_FALSE(SameWord("the", "then"));
	EXPECT_FALSE(SameWord("", "x"));
	std::string huge(300, 'a');
	EXPECT_FALSE(SameWord(huge.c_str(), huge.c_str()));
}

} // namespace

// Words of real text: the typographic apostrophe, closing quotes, hyphenated
// compounds and accents the word list leaves out.
class RealTextTest : public testing::Test {
protected:
	void TearDown() override { ResetChecking(); }

	FixtureDictionary dictionary {{"don't", "O'Brien", "rock\xD5n", "students", "student's", "quoted", "well",
		"known", "e", "mail", "state", "of", "the", "art", "naive", "cafe", "resume", "roll", "and"}};
};

TEST_F(RealTextTest, WordsOfRealTextAreNotQuestioned)
{
	struct Case {
		const char* text; // Mac Roman
		bool checkHyph;
		std::vector<std::string> problems;
	};
	const Case cases[] = {
		{"The don\xD5t and O\xD5" "Brien and DON\xD5T", false, {}},
		{"The rock'n and rock\xD5n and roll", false, {}},
		{"The students' and students\xD5 and student\xD5s", false, {}},
		{"The \xD4quoted\xD5 and 'quoted' and \xD2quoted\xD3", false, {}},
		{"The well-known and e-mail and state-of-the-art and 3-known", false, {}},
		{"The wel-known and teh-art and known-", false, {"1:wel-known/S", "1:teh-art/S", "1:known-/S"}},
		// A title's compound has a capital on each part.
		{"The Well-Known and State-Of-The-Art and WELL-KNOWN and well-Known", false, {}},
		{"The Well-Knwon and Well-KNwon", false, {"1:Well-Knwon/S", "1:Well-KNwon/S"}},
		// Cut at the longest word kept, the compound's parts past the cut
		// are unknown: "the-art" then "ss" and "teh".
		{"The well-known-well-known-well-known-well-known-the-artss-teh", false,
			{"1:well-known-well-known-well-known-well-known-the-artss-teh/S"}},
		{"The wel-known", true, {"1:wel/S"}},
		{"The na\x95ve and caf\x8E and r\x8Esum\x8E and NA\xECVE", false, {}},
		{"The n\x8Eive", false, {"1:n\x8Eive/S"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		for (uint8 reading : {0, 1}) {
			options = OptionFlags();
			options.CheckHyph = c.checkHyph ? 1 : 0;
			readingChunk = reading;
			EXPECT_EQ(Problems({c.text}), c.problems);
		}
	}
}
