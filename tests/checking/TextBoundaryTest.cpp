#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checking/OptionFlags.h"
#include "checking/TextBoundary.h"
#include "checking/WordExtraction.h"
#include "kit/support/MacRoman.h"

namespace {

// The words extraction finds in the engine text, in UTF-8, joined by '|'.
std::string Words(const TextBoundary& boundary)
{
	std::string text = boundary.Engine();
	char* cursor = text.data();
	char word[kMaxWordBytes + 1];
	std::string words;
	while (NextWord(cursor, word, ',')) {
		if (!words.empty())
			words += '|';
		words += MacRomanToUtf8(word);
	}
	return words;
}

struct RoundTrip {
	const char* name;
	std::string source;
	const char* words; // what extraction finds
	const char* word; // the word replaced (UTF-8)
	const char* replacement; // UTF-8
	std::string expected; // the rebuilt source
	const char* shown = nullptr; // the word's source text, when not `word`
};

TEST(TextBoundaryTest, ReplacingOneWordChangesOnlyItsBytes)
{
	const std::vector<RoundTrip> cases = {
		{"emoji", "we like\xF0\x9F\x98\x80pizza\xF0\x9F\x98\x80 now", "we|like|pizza|now", "pizza", "pasta",
			"we like\xF0\x9F\x98\x80pasta\xF0\x9F\x98\x80 now"},
		{"cjk", "word\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9Etext more", "word|text|more", "text", "test",
			"word\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9Etest more"},
		{"combining marks", "cafe\xCC\x81 nai\xCC\x88ve q\xCC\x83\xCC\x81x", "caf\xC3\xA9|na\xC3\xAFve|x",
			"caf\xC3\xA9", "coffee", "coffee nai\xCC\x88ve q\xCC\x83\xCC\x81x", "cafe\xCC\x81"},
		{"decomposed word replaced", "a nai\xCC\x88ve b", "a|na\xC3\xAFve|b", "na\xC3\xAFve", "naive", "a naive b", "nai\xCC\x88ve"},
		{"curly quotes, dashes, ellipsis",
			"\xE2\x80\x9Cquoted\xE2\x80\x9D it\xE2\x80\x99s \xE2\x80\x94 done\xE2\x80\xA6",
			"quoted|it\xE2\x80\x99s|done", "it\xE2\x80\x99s", "it is",
			"\xE2\x80\x9Cquoted\xE2\x80\x9D it is \xE2\x80\x94 done\xE2\x80\xA6"},
		{"byte-order mark", "\xEF\xBB\xBFhello wrold\n", "hello|wrold", "wrold", "world",
			"\xEF\xBB\xBFhello world\n"},
		{"not UTF-8: Mac Roman", "caf\x8E \xFF bad wrd\n", "caf\xC3\xA9|bad|wrd", "caf\xC3\xA9", "th\xC3\xA9",
			"th\x8E \xFF bad wrd\n"},
		{"line ends", "one\r\ntwo\r\n\r\nthree\rfour\n", "one|two|three|four", "two", "2",
			"one\r\n2\r\n\r\nthree\rfour\n"},
		{"NUL", std::string("a\0bee c", 7), "a|bee|c", "bee", "be", std::string("a\0be c", 6)},
	};
	options = OptionFlags();
	for (const RoundTrip& c : cases) {
		SCOPED_TRACE(c.name);
		const TextBoundary boundary(c.source);
		EXPECT_EQ(Words(boundary), c.words);

		std::string untouched;
		ASSERT_TRUE(boundary.Rebuild({}, &untouched));
		EXPECT_EQ(untouched, c.source);

		std::string word;
		std::string replacement;
		ASSERT_TRUE(Utf8ToMacRoman(c.word, &word));
		ASSERT_TRUE(Utf8ToMacRoman(c.replacement, &replacement));
		const size_t at = boundary.Engine().find(word);
		ASSERT_NE(at, std::string::npos);
		EXPECT_EQ(boundary.SourceText(at, at + word.size()), c.shown != nullptr ? c.shown : c.word);
		std::string rebuilt;
		ASSERT_TRUE(boundary.Rebuild({{at, word.size(), replacement}}, &rebuilt));
		EXPECT_EQ(rebuilt, c.expected);
	}
}

TEST(TextBoundaryTest, EngineBytesOfWhatMacRomanHas)
{
	const TextBoundary boundary("\xE2\x80\x9C\xC3\xA9\xE2\x80\x93\xE2\x80\xA6\xE2\x80\x99\xF0\x9F\x98\x80");
	EXPECT_EQ(boundary.Encoding(), TextBoundary::SOURCE_UTF8);
	EXPECT_EQ(boundary.Engine(), "\xD2\x8E\xD0\xC9\xD5\x1A");
	EXPECT_EQ(TextBoundary("caf\x8E").Encoding(), TextBoundary::SOURCE_MAC_ROMAN);
}

TEST(TextBoundaryTest, ForeignCharactersInsideAnEditComeBack)
{
	// "x  <emoji>  y": the extra spaces around the emoji replaced by one each.
	const TextBoundary boundary("x  \xF0\x9F\x98\x80  y");
	ASSERT_EQ(boundary.Engine(), "x  \x1A  y");
	std::string rebuilt;
	ASSERT_TRUE(boundary.Rebuild({{1, 5, " \x1A "}}, &rebuilt));
	EXPECT_EQ(rebuilt, "x \xF0\x9F\x98\x80 y");
	// Edits out of order, overlapping or past the end are refused.
	EXPECT_FALSE(boundary.Rebuild({{4, 1, ""}, {1, 1, ""}}, &rebuilt));
	EXPECT_FALSE(boundary.Rebuild({{1, 3, ""}, {2, 1, ""}}, &rebuilt));
	EXPECT_FALSE(boundary.Rebuild({{6, 2, ""}}, &rebuilt));
	EXPECT_EQ(rebuilt, "x \xF0\x9F\x98\x80 y");
}

TEST(TextBoundaryTest, PositionsMapBothWays)
{
	// BOM, "ab", emoji, "c", CR LF, "d", CR, e-acute.
	const TextBoundary boundary("\xEF\xBB\xBF" "ab\xF0\x9F\x98\x80" "c\r\nd\r\xC3\xA9");
	ASSERT_EQ(boundary.Engine(), "ab\x1A" "c\r\nd\r\x8E");
	struct Case {
		size_t engine;
		size_t source;
		size_t line;
		size_t column;
	};
	const Case cases[] = {
		{0, 3, 1, 1}, {2, 5, 1, 3}, {3, 9, 1, 4}, {6, 12, 2, 1}, {8, 14, 3, 1}, {9, 16, 3, 2},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.engine);
		EXPECT_EQ(boundary.SourceOffset(c.engine), c.source);
		EXPECT_EQ(boundary.EngineOffset(c.source), c.engine);
		const TextBoundary::Place place = boundary.Locate(c.source);
		EXPECT_EQ(place.line, c.line);
		EXPECT_EQ(place.column, c.column);
	}
	// Inside the emoji, and inside the byte-order mark.
	EXPECT_EQ(boundary.EngineOffset(7), 2u);
	EXPECT_EQ(boundary.EngineOffset(1), 0u);
}

// Offsets are kept as short steps from every 32nd byte's; a character whose
// accents run past what a step holds makes the table keep whole offsets.
// Either way every engine byte maps to its own source bytes and back.
TEST(TextBoundaryTest, PositionsOfLongCharactersMapBothWays)
{
	std::string accents;
	for (int i = 0; i < 200; i++)
		accents += "\xCC\x81"; // combining acute accent
	for (const size_t before : {size_t(3), size_t(31), size_t(32), size_t(70)}) {
		SCOPED_TRACE(before);
		const std::string head(before, 'h');
		for (const std::string& middle : {std::string("e") + accents, std::string("\xF0\x9F\x98\x80")}) {
			const std::string source = head + middle + "tail \xC3\xA9t\xC3\xA9";
			const TextBoundary boundary(source);
			ASSERT_EQ(boundary.Engine(), head + "\x1A" "tail \x8Et\x8E");
			EXPECT_EQ(boundary.SourceOffset(before), before);
			EXPECT_EQ(boundary.SourceOffset(before + 1), before + middle.size());
			EXPECT_EQ(boundary.EngineOffset(before + middle.size() - 1), before);
			for (size_t i = 0; i <= boundary.Engine().size(); i++)
				EXPECT_EQ(boundary.EngineOffset(boundary.SourceOffset(i)), i);
			EXPECT_EQ(boundary.SourceOffset(boundary.Engine().size()), source.size());
			EXPECT_EQ(boundary.SourceText(before, before + 5), middle + "tail");
			std::string rebuilt;
			ASSERT_TRUE(boundary.Rebuild({{before + 1, 4, "TAIL"}}, &rebuilt));
			EXPECT_EQ(rebuilt, head + middle + "TAIL \xC3\xA9t\xC3\xA9");
		}
	}
}

} // namespace
