#include "kit/support/WordBuffer.h"

#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Three bytes of text and the NUL: every edge is a byte or two away.
typedef WordBuffer<4> Small;

TEST(WordBufferTest, StaysTerminatedInsideItsArray)
{
	static const char kUnterminated[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
	struct Case {
		const char* name;
		std::function<bool(Small&)> operation;
		const char* text; // what the buffer holds afterwards
		bool whole; // what the last operation returned
	};
	const Case cases[] = {
		{"assign that fits", [](Small& b) { return b.Assign("abc"); }, "abc", true},
		{"assign one byte over", [](Small& b) { return b.Assign("abcd"); }, "abc", false},
		{"assign empty", [](Small& b) { return b.Assign(""); }, "", true},
		{"assign an unterminated source", [](Small& b) { return b.Assign(kUnterminated); }, "abc", false},
		{"assign bytes up to a NUL", [](Small& b) { return b.Assign("ab\0cd", 5); }, "ab", true},
		{"assign too many bytes", [](Small& b) { return b.Assign(kUnterminated, 6); }, "abc", false},
		{"assign no bytes", [](Small& b) { return b.Assign("abc", 0); }, "", true},
		{"append to full", [](Small& b) { b.Assign("abc"); return b.Append("d"); }, "abc", false},
		{"append cut", [](Small& b) { b.Assign("a"); return b.Append("bcd"); }, "abc", false},
		{"append null", [](Small& b) { b.Assign("a"); return b.Append(static_cast<const char*>(nullptr)); }, "a", true},
		{"append the last byte", [](Small& b) { b.Assign("ab"); return b.Append('c'); }, "abc", true},
		{"append a byte to full", [](Small& b) { b.Assign("abc"); return b.Append('d'); }, "abc", false},
		{"append a NUL byte", [](Small& b) { b.Assign("ab"); return b.Append('\0'); }, "ab", true},
		{"append another buffer", [](Small& b) { b.Assign("a"); return b.Append(WordBuffer<8>("bcdef")); }, "abc", false},
		{"prepend that fits", [](Small& b) { b.Assign("c"); return b.Prepend("ab"); }, "abc", true},
		{"prepend that does not fit", [](Small& b) { b.Assign("cd"); return b.Prepend("ab"); }, "cd", false},
		{"truncate to longer", [](Small& b) { b.Assign("abc"); b.Truncate(7); return true; }, "abc", true},
		{"truncate", [](Small& b) { b.Assign("abc"); b.Truncate(1); return true; }, "a", true},
		{"set past the end", [](Small& b) { b.Assign("ab"); b.SetAt(2, 'x'); return true; }, "ab", true},
		{"set a NUL", [](Small& b) { b.Assign("abc"); b.SetAt(1, '\0'); return true; }, "a", true},
		{"edit that overwrites the NUL", [](Small& b) { return b.EditInPlace([](char* text, size_t capacity) {
			memset(text, 'z', capacity);
			return true;
		}); }, "zzz", true},
		{"edit that shortens", [](Small& b) { b.Assign("abc"); return b.EditInPlace([](char* text, size_t) {
			text[2] = '\0';
			return true;
		}); }, "ab", true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Small buffer;
		EXPECT_EQ(c.operation(buffer), c.whole);
		EXPECT_STREQ(buffer.String(), c.text);
		EXPECT_EQ(buffer.Length(), strlen(c.text));
		EXPECT_EQ(buffer.Room(), Small::kMaxLength - strlen(c.text));
		EXPECT_EQ(buffer.At(buffer.Length()), '\0');
	}
}

TEST(WordBufferTest, WordsAtTheLimitOfAQuestion)
{
	const struct {
		size_t length;
		bool whole;
	} cases[] = {{254, true}, {255, true}, {256, false}, {257, false}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.length);
		const std::string word(c.length, 'w');
		WordBuffer<256> buffer;
		EXPECT_EQ(buffer.Assign(word.c_str()), c.whole);
		EXPECT_EQ(buffer.Length(), c.whole ? c.length : 255u);
		EXPECT_EQ(std::string(buffer.String()), word.substr(0, 255));
		WordBuffer<256> appended("a");
		EXPECT_EQ(appended.Append(word.c_str()), c.length < 255);
		EXPECT_EQ(appended.Length(), c.length < 255 ? c.length + 1 : 255u);
	}
}

} // namespace
