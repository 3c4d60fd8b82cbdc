#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dictionary/CharacterTables.h"
#include "dictionary/DictFormat.h"
#include "dictionary/DictMemory.h"
#include "dictionary/DictStore.h"
#include "dictionary/StorageErrors.h"
#include "dictionary/SuggestionTables.h"
#include "dictionary/DictHooks.h"
#include "kit/app/ProgramAlert.h"
#include "kit/support/MacRoman.h"

namespace {

std::string Expanded(const std::vector<std::string>& words)
{
	std::string text(1, '\0');
	for (const std::string& word : words) {
		text += word;
		text += '\0';
	}
	return text;
}

std::vector<uint8> Encode(const std::vector<std::string>& words)
{
	std::string text = Expanded(words);
	RawPage page;
	EXPECT_EQ(EncodePage(text.data(), int32(text.size()), &page), 0);
	return std::vector<uint8>(page.stream, page.stream + page.pageUsed);
}

std::vector<std::string> Decode(const uint8* stream, size_t length, uint16 pageUsed)
{
	RawPage page = {};
	memcpy(page.stream, stream, length);
	page.pageUsed = pageUsed;
	char* text = nullptr;
	int32 capacity = 0;
	int32 textLength = 0;
	int16 count = DecodePage(page, text, capacity, textLength);
	std::vector<std::string> words;
	for (int32 i = 1; i < textLength; i += int32(strlen(text + i)) + 1)
		words.push_back(text + i);
	EXPECT_EQ(size_t(count), words.size());
	FreeBlock(text);
	return words;
}

class FormatTest : public testing::Test {
protected:
	void SetUp() override { SetupCharacterTables(1); }
};

TEST_F(FormatTest, WordStreamOfTheFourCats)
{
	std::vector<std::string> words = {"cat", "Catalan", "catalog", "cats"};
	std::vector<uint8> expected = {0x63, 0x61, 0x74, 0x83, 0x61, 0x6C, 0x61, 0x6E, 0xC5, 0x6F, 0x67, 0x83, 0x90};
	std::vector<uint8> stream = Encode(words);
	EXPECT_EQ(stream, expected);
	EXPECT_EQ(Decode(stream.data(), stream.size(), uint16(stream.size())), words);
}

TEST_F(FormatTest, SuffixContinuationAndEscapes)
{
	struct Case {
		std::vector<std::string> words;
		std::vector<uint8> stream;
	} cases[] = {
		// "ing" is suffix 5: 0xB0 | 2, then the continuation byte with the next prefix.
		{{"walk", "walking", "walkings"}, {'w', 'a', 'l', 'k', 0x84, 0xB2, 0x87, 0x90}},
		{{"a\xCA" "b"}, {'a', 0x7F, 'b', 0x80}},
		{{"caf\x8E"}, {'c', 'a', 'f', 0x7E, 0x8E, 0x80}},
		{{"a~b"}, {'a', 0x7E, 0x7E, 'b', 0x80}},
		{{"Zed"}, {'z', 'e', 'd', 0xC0}},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(Encode(c.words), c.stream) << c.words[0];
		EXPECT_EQ(Decode(c.stream.data(), c.stream.size(), uint16(c.stream.size())), c.words) << c.words[0];
	}
}

TEST_F(FormatTest, LoneTerminatorAndDamagedStreams)
{
	// The shared prefix alone (selector 00), then a stream cut inside a word.
	uint8 stream[] = {'a', 'b', 'c', 0x82, 0x80, 'x', 0x7E};
	EXPECT_EQ(Decode(stream, sizeof(stream), sizeof(stream)), (std::vector<std::string>{"abc", "ab"}));
	// pageUsed above 510 reads no further than the page.
	uint8 full[kPageStreamSize];
	memset(full, 'q', sizeof(full));
	full[sizeof(full) - 1] = 0x80;
	std::vector<std::string> words = Decode(full, sizeof(full), 0xFFFF);
	ASSERT_EQ(words.size(), 1u);
	EXPECT_EQ(words[0].size(), size_t(kPageStreamSize - 1));
	// An escaped 0 byte never enters the expanded page.
	uint8 zero[] = {'a', 0x7E, 0x00, 'b', 0x80};
	EXPECT_EQ(Decode(zero, sizeof(zero), sizeof(zero)), std::vector<std::string>{"ab"});
}

TEST_F(FormatTest, WordTooLongForAnEmptyPage)
{
	std::string text = Expanded({std::string(509, 'x')});
	RawPage page;
	EXPECT_EQ(EncodePage(text.data(), int32(text.size()), &page), 1);
	EXPECT_EQ(page.pageUsed, 0);
}

TEST_F(FormatTest, PageCodesAndOffsets)
{
	uint8 code[2];
	EncodePageNo(300, code);
	EXPECT_EQ(code[0], 0x02);
	EXPECT_EQ(code[1], 0x2E);
	EncodePageNo(0, code);
	EXPECT_EQ(code[0], 0x01);
	EXPECT_EQ(code[1], 0x01);
	for (int32 p : {0, 254, 255, 300, 32767})
		EXPECT_EQ(DecodePageNo((EncodePageNo(p, code), code)), p);
	EXPECT_EQ(PageOffset(3 + 1), 2560);
}

TEST_F(FormatTest, CaseMapsAndTables)
{
	EXPECT_EQ(ToUpperByte(0x8A), 0x80);
	EXPECT_EQ(ToUpperByte(0x80), 0x80);
	EXPECT_EQ(ToUpperByte(0x8D), 0x8D);
	EXPECT_EQ(ToLowerByte(0xAE), 0xBE);
	EXPECT_STREQ(SuffixList[18], "lessness");
	EXPECT_STREQ(SuffixList[19], "");
	EXPECT_EQ(LetterClassOf('c'), 8);
	EXPECT_EQ(LetterClassOf('q'), 10);
	EXPECT_EQ(LetterClassOf('k'), 6);
	EXPECT_EQ(LetterClassOf('w'), 1);
	EXPECT_EQ(LetterClassOf('t'), 17);
	EXPECT_STREQ(DigraphTable[8].spelling, "gg");
	EXPECT_EQ(DigraphTable[29].letter, 'x');
	EXPECT_EQ(DigraphTable[35].letter, 'x');
	EXPECT_EQ(KeyboardGrid[1][5], 't');
	EXPECT_EQ(KeyboardGrid[3][5], 'b');
	EXPECT_EQ(KeyPositions['g' - 'a'].row, 2);
	EXPECT_EQ(KeyPositions['g' - 'a'].column, 5);
}

std::string MacRoman(const char* utf8)
{
	std::string bytes;
	EXPECT_TRUE(Utf8ToMacRoman(utf8, &bytes)) << utf8;
	return bytes;
}

int Sign(int r)
{
	return (r > 0) - (r < 0);
}

TEST_F(FormatTest, Collations)
{
	// Words are given in UTF-8. The later pairs hold bytes 32 apart that are
	// not a letter and its other case: they are ordered by their bytes at
	// once, not remembered as a case difference.
	struct Case {
		const char* key;
		const char* word;
		int sign;
	} builtIn[] = {
		{"cat", "cats", -1}, {"Apple", "apple", -1}, {"abc", "ABD", -1}, {"cat", "cat", 0}, {"Paris", "paris", -1},
		{"AbC", "aBc", -1}, {"aBc", "abC", -1}, {"!b", "Aa", -1}, {"éa", "nb", 1}, {"ña", "vb", 1},
		{"'b", "Ga", -1}, {"MS's", "MSG", -1}, {"Åa", "ab", 1}, {"père", "pose", 1}, {"roué", "rounce", 1},
		{"@b", "`a", -1}, {"[b", "{a", -1}, {"Äb", "äa", -1},
	};
	for (const Case& c : builtIn) {
		std::string key = MacRoman(c.key);
		std::string word = MacRoman(c.word);
		EXPECT_EQ(Sign(DictCompareForLanguage(1, key.c_str(), word.c_str())), c.sign) << c.key << " " << c.word;
		EXPECT_EQ(Sign(DictCompareForLanguage(1, word.c_str(), key.c_str())), -c.sign) << c.word << " " << c.key;
	}

	SetupCharacterTables(2);
	EXPECT_EQ(CompareAccented("cote", "Cote"), 32);
	std::string cote = MacRoman("côte");
	std::string oHat = MacRoman("Ô");
	EXPECT_EQ(CompareAccented(cote.c_str(), "cote"), CollationWeights[uint8(oHat[0])] - CollationWeights['O']);
	EXPECT_GT(CompareAccented(cote.c_str(), "cote"), 0);
	Case accented[] = {
		{"!b", "Aa", -1}, {"'b", "Ga", 1}, {"Åb", "åa", 1}, {"Éa", "éb", -1}, {"éb", "Éa", 1},
		{"a!", "a?", -1}, {"a?", "a!", 1}, {"cÔtE", "côte", -1}, {"Ab", "aB", -1},
	};
	for (const Case& c : accented) {
		std::string key = MacRoman(c.key);
		std::string word = MacRoman(c.word);
		EXPECT_EQ(Sign(CompareAccented(key.c_str(), word.c_str())), c.sign) << c.key << " " << c.word;
	}
}

// Both collations are total orders: over words of bytes that stand 32
// apart, case pairs and bytes without a collation weight, every triple is
// ordered consistently and 0 means equal bytes.
TEST_F(FormatTest, CollationsAreTotalOrders)
{
	std::string alphabet = MacRoman("aAbBnNvVgGéÉñÅåäÄöÖ'!@`[{?-.0");
	std::vector<std::string> words;
	for (char x : alphabet) {
		for (char y : std::string("aB'!")) {
			words.push_back(std::string(1, x) + y);
			words.push_back(std::string(1, y) + x);
		}
		words.push_back(std::string(1, x));
	}
	for (int16 language : {1, 2}) {
		SetupCharacterTables(language);
		auto compare = [&](const std::string& a, const std::string& b) {
			return Sign(DictCompareForLanguage(language, a.c_str(), b.c_str()));
		};
		for (const std::string& a : words) {
			for (const std::string& b : words) {
				int ab = compare(a, b);
				ASSERT_EQ(ab == 0, a == b) << language << ": " << a << " " << b;
				ASSERT_EQ(compare(b, a), -ab) << language << ": " << a << " " << b;
				if (ab >= 0)
					continue;
				for (const std::string& c : words) {
					if (compare(b, c) < 0) {
						ASSERT_LT(compare(a, c), 0) << language << ": " << a << " < " << b << " < " << c;
					}
				}
			}
		}
	}
}

TEST(MacRomanTest, RoundTrip)
{
	std::string bytes;
	for (int b = 1; b < 256; b++)
		bytes += char(b);
	std::string back;
	EXPECT_TRUE(Utf8ToMacRoman(MacRomanToUtf8(bytes), &back));
	EXPECT_EQ(back, bytes);
	EXPECT_FALSE(Utf8ToMacRoman("\xE4\xB8\xAD", &back));
}

std::vector<std::string> sAlerts;
void Capture(const char* text)
{
	sAlerts.push_back(text);
}

TEST(StorageErrorsTest, TextsAndNumbers)
{
	alert_function previous = SetAlertFunction(Capture);
	sAlerts.clear();
	ReportError("x", int32(0x80006008));
	EXPECT_EQ(sAlerts.back(), "x 0x80006008");
	EXPECT_THROW(FatalError("Bad BasePage", 1492), DictAbandoned);
	EXPECT_EQ(sAlerts.back(), "Bad BasePage 0x5d4");
	errno = 0;
	EXPECT_THROW(UnexpectedError(6, 512), DictAbandoned);
	EXPECT_EQ(sAlerts.back(), "An unexpected error has occured.\r   Locnum: 6 Data: 512 Errno:  0x0");
	errno = 0;
	EXPECT_THROW(UnexpectedError(1003, -1), DictAbandoned);
	EXPECT_EQ(sAlerts.back(), "An unexpected error has occured.\r   Locnum: 1003 Data: -1 Errno:  0x0");
	EXPECT_THROW(FatalProblem(813), DictAbandoned);
	EXPECT_EQ(sAlerts.back(), "Out of memory or other problem:  0x32d");
	for (int32 code : {int32(B_READ_ONLY_DEVICE), int32(B_PERMISSION_DENIED), int32(B_NOT_ALLOWED), int32(30)}) {
		sAlerts.clear();
		DiskErrorOrLocked(code);
		EXPECT_EQ(sAlerts, std::vector<std::string>{"Dictionary is locked, can't add words."});
	}
	EXPECT_THROW(DiskErrorOrLocked(B_IO_ERROR), DictAbandoned);
	EXPECT_EQ(sAlerts.back(), "     Disk Error:  0x80000001");
	SetAlertFunction(previous);
}

TEST(MemoryTest, GrowBlockAndInjectedFailures)
{
	char* block = nullptr;
	int32 size = 0;
	ASSERT_TRUE(GrowBlock(block, size, 10));
	EXPECT_EQ(size, 10);
	strcpy(block, "abc");
	SetAllocationFailure(2);
	EXPECT_TRUE(GrowBlock(block, size, 5));
	EXPECT_FALSE(GrowBlock(block, size, 5));
	EXPECT_TRUE(LastAllocationFailed());
	EXPECT_EQ(size, 15);
	EXPECT_STREQ(block, "abc");
	EXPECT_TRUE(GrowBlock(block, size, -12));
	EXPECT_EQ(size, 3);
	// Whatever lay past the content, the bytes a growth adds (and the spare
	// ones after them) are 0.
	memset(block + 3, 'x', 20);
	ASSERT_TRUE(GrowBlock(block, size, 200000));
	EXPECT_STREQ(block, "abc");
	EXPECT_EQ(std::count(block + 3, block + size + 20, 0), size + 17);
	FreeBlock(block);
	EXPECT_EQ(block, nullptr);
}

} // namespace

namespace {

// The header and the index fields as the file holds them: big-endian, with
// lastEntry signed (an index without entries has -1).
TEST(DictRecordTest, HeaderAndIndexFieldsHaveOneLayout)
{
	const uint8 header[] = {0x01, 0x2C, 0x05, 0xDC, 0x00, 0x02};
	DictHeader decoded = DictHeader::DecodeFrom(header);
	EXPECT_EQ(decoded.lastPage, 300);
	EXPECT_EQ(decoded.indexCapacity, 1500);
	EXPECT_EQ(decoded.dictLanguage, 2);
	uint8 written[DictHeader::kSize] = {};
	decoded.EncodeTo(written);
	EXPECT_EQ(std::vector<uint8>(written, written + sizeof(written)), std::vector<uint8>(header, header + sizeof(header)));

	const uint8 fields[] = {0x01, 0x2C, 0x00, 0x02, 0x8E, 0x51, 0xFF, 0xFF, 0x00, 0x00};
	DictIndexFields index = DictIndexFields::DecodeFrom(fields);
	EXPECT_EQ(index.lastPage, 300);
	EXPECT_EQ(index.wordCount, 167505u);
	EXPECT_EQ(index.lastEntry, -1);
	EXPECT_EQ(index.keyAreaEnd, 0);
	uint8 again[DictIndexFields::kSize] = {};
	index.EncodeTo(again);
	EXPECT_EQ(std::vector<uint8>(again, again + sizeof(again)), std::vector<uint8>(fields, fields + sizeof(fields)));

	const int16 map[] = {0, 7, -1};
	uint8 mapBytes[6];
	EncodePageMap(map, 3, mapBytes);
	EXPECT_EQ(std::vector<uint8>(mapBytes, mapBytes + 6), (std::vector<uint8>{0x00, 0x00, 0x00, 0x07, 0xFF, 0xFF}));
	int16 back[3];
	DecodePageMap(mapBytes, 3, back);
	EXPECT_EQ(std::vector<int16>(back, back + 3), std::vector<int16>(map, map + 3));
}

} // namespace
