#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checking/BlockText.h"
#include "checking/DocumentBlocks.h"
#include "dictionary/DictMemory.h"

namespace {

// The blocks of `text`, in engine bytes, as a source reads them one by one.
std::vector<std::string> BlocksOf(const std::string& text)
{
	DocumentBlocks blocks(text);
	std::vector<std::string> read;
	size_t position = 0;
	do {
		size_t end = 0;
		EXPECT_EQ(blocks.ReadBlock(position, &end), 1);
		EXPECT_EQ(currentBlockText[currentBlockLength], '\0');
		read.emplace_back(currentBlockText, size_t(currentBlockLength));
		EXPECT_TRUE(end > position || end == blocks.Length()) << "a block of no bytes before the end";
		position = end;
	} while (position < blocks.Length() && read.size() < 100);
	FreeBlock(currentBlockText);
	return read;
}

std::string Lines(int count, int length, const char* lineEnd)
{
	std::string text;
	for (int i = 0; i < count; i++)
		text += std::string(size_t(length), 'x') + lineEnd;
	return text;
}

TEST(DocumentBlocksTest, BlocksEndAtBlankLinesLongParagraphsAndNul)
{
	const std::string sevenLines = Lines(7, 100, "\n");
	const std::string sevenCrLfLines = Lines(7, 100, "\r\n");
	const struct {
		const char* name;
		std::string text;
		std::vector<std::string> blocks;
	} cases[] = {
		{"blank line", "word\n\nsecond", {"word\n\n", "second"}},
		{"blank lines in a row", "a\n\n\nb\n", {"a\n\n", "\nb\n"}},
		{"CR LF blank line", "one\r\ntwo\r\n\r\nthree\r\n", {"one\r\ntwo\r\n\r\n", "three\r\n"}},
		{"CR blank line", "one\rtwo\r\rthree", {"one\rtwo\r\r", "three"}},
		// Six lines (606 bytes) are not yet more than 640.
		{"lines of 100 bytes", Lines(10, 100, "\n"), {sevenLines, Lines(3, 100, "\n")}},
		{"CR LF lines of 100 bytes", Lines(9, 100, "\r\n"), {sevenCrLfLines, Lines(2, 100, "\r\n")}},
		{"a 2000-byte line", std::string(2000, 'y'), {std::string(2000, 'y')}},
		{"NUL", std::string("ab\0cd", 5), {"ab\x1A", "cd"}},
		{"NUL first", std::string("\0ab\0", 4), {"\x1A" "ab\x1A"}},
		{"empty", "", {""}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(BlocksOf(c.text), c.blocks);
	}
}

TEST(DocumentBlocksTest, LongRunIsCutAfterSentencesAndKeepsEveryByte)
{
	std::string text;
	while (text.size() < 40000)
		text += "Some words run on. ";
	const std::vector<std::string> blocks = BlocksOf(text);
	ASSERT_GT(blocks.size(), 3u);
	std::string joined;
	for (const std::string& block : blocks) {
		EXPECT_LE(block.size(), 12000u);
		joined += block;
	}
	EXPECT_EQ(joined, text);
	EXPECT_EQ(blocks[0].substr(blocks[0].size() - 2), ". ");
	EXPECT_EQ(blocks[1].substr(0, 4), "Some");

	// Without a space the run is cut where it must be.
	EXPECT_EQ(BlocksOf(std::string(30000, 'z')),
		(std::vector<std::string>{std::string(12000, 'z'), std::string(12000, 'z'), std::string(6000, 'z')}));
}

// A block ends at its line ends and NULs wherever they fall (the scan takes
// the bytes between them eight at a time), and at the longest run.
TEST(DocumentBlocksTest, EndsAreFoundAtEveryPlace)
{
	for (size_t before = 1; before < 20; before++) {
		SCOPED_TRACE(before);
		const std::string first(before, 'x');
		const std::string rest(21, 'y');
		EXPECT_EQ(BlocksOf(first + "\n\n" + rest), (std::vector<std::string>{first + "\n\n", rest}));
		EXPECT_EQ(BlocksOf(first + "\r\n\r\n" + rest), (std::vector<std::string>{first + "\r\n\r\n", rest}));
		EXPECT_EQ(BlocksOf(first + "\r\r" + rest), (std::vector<std::string>{first + "\r\r", rest}));
		EXPECT_EQ(BlocksOf(first + '\0' + rest), (std::vector<std::string>{first + "\x1A", rest}));
		EXPECT_EQ(BlocksOf(first + "\n" + rest), (std::vector<std::string>{first + "\n" + rest}));
		// A line end after more than 640 bytes, near the longest run.
		const std::string paragraph(640 + before, 'p');
		EXPECT_EQ(BlocksOf(paragraph + "\n" + rest), (std::vector<std::string>{paragraph + "\n", rest}));
		// A line end still counts as the 12,001st byte; a plain byte there
		// is cut off.
		const std::string run(11990 + before, 'r');
		std::vector<size_t> sizes;
		for (const std::string& block : BlocksOf(run + "\n" + rest))
			sizes.push_back(block.size());
		if (run.size() <= 12000)
			EXPECT_EQ(sizes, (std::vector<size_t>{run.size() + 1, rest.size()}));
		else
			EXPECT_EQ(sizes, (std::vector<size_t>{12000, run.size() - 12000 + 1 + rest.size()}));
	}
}

// Replaces `word` in currentBlockText by `replacement`, as the run does.
void Replace(DocumentBlocks& blocks, const char* word, const char* replacement)
{
	const char* found = strstr(currentBlockText, word);
	ASSERT_NE(found, nullptr) << word;
	const int32 position = int32(found - currentBlockText);
	const int32 length = int32(strlen(word));
	blocks.NoteReplacement(position, replacement, length);
	std::string text(currentBlockText, size_t(currentBlockLength));
	text.replace(size_t(position), size_t(length), replacement);
	FreeBlock(currentBlockText);
	int32 size = 0;
	ASSERT_TRUE(GrowBlock(currentBlockText, size, int32(text.size()) + 1));
	memcpy(currentBlockText, text.data(), text.size());
	currentBlockLength = int32(text.size());
}

TEST(DocumentBlocksTest, TakenBlocksGiveTheTextsOwnBytesAroundTheReplacements)
{
	// A byte-order mark, an emoji and CR LF in the first block; a replaced
	// word between CJK characters in the second.
	const std::string first = "\xEF\xBB\xBF" "A \xF0\x9F\x98\x80 cat.\r\n\r\n";
	const std::string second = "\xE6\x97\xA5teh\xE6\x9C\xAC dgo\r\n";
	DocumentBlocks blocks(first + second);
	size_t position = 0;
	std::string bytes;

	ASSERT_EQ(blocks.ReadBlock(position, &position), 1);
	EXPECT_FALSE(blocks.TakeBlock(&bytes));
	EXPECT_EQ(bytes, first.substr(3)) << "the byte-order mark comes before the first block";

	ASSERT_EQ(blocks.ReadBlock(position, &position), 1);
	EXPECT_EQ(position, blocks.Length());
	Replace(blocks, "teh", "the");
	Replace(blocks, "dgo", "dog");
	EXPECT_TRUE(blocks.TakeBlock(&bytes));
	EXPECT_EQ(bytes, "\xE6\x97\xA5the\xE6\x9C\xAC dog\r\n");
	FreeBlock(currentBlockText);

	std::string whole;
	ASSERT_TRUE(blocks.Rebuild(&whole));
	EXPECT_EQ(whole, first + "\xE6\x97\xA5the\xE6\x9C\xAC dog\r\n");
	EXPECT_TRUE(blocks.Changed());
}

} // namespace
