#pragma once

// Shared set-up of the checking tests: a small dictionary built in a
// temporary folder and opened, and blocks copied as a text source gives
// them. Alerts are captured with AlertCapture (tests/support).

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checking/OptionFlags.h"
#include "dictionary/DictMemory.h"
#include "tests/support/TempDictionary.h"

// The words of the fixture dictionary.
inline std::vector<std::string> FixtureWords()
{
	return {"a", "an", "apple", "and", "cat", "dog", "end", "hello", "honest", "hour", "is", "it", "next",
		"Paris", "pear", "text", "the", "word", "world", "yes", "no", "don't", "e.g.", "well-known", "bold",
		"b", "take", "one", "stop", "see", "this", "some", "words", "here", "more", "go", "sat", "fact", "known", "well", "quoted", "start"};
}

// Builds `words` into a temporary dictionary and opens it read-write;
// closes and removes it at the end.
class FixtureDictionary : public TempDictionary {
public:
	explicit FixtureDictionary(const std::vector<std::string>& words = FixtureWords())
		:
		TempDictionary(words, "lxq-checking", DICT_READ_WRITE)
	{
	}
};

// A copy of `text` in a block of its own, as a text source delivers it; the
// caller (or the code it hands the block to) frees it.
inline char* BlockCopy(const std::string& text)
{
	char* block = nullptr;
	int32 size = 0;
	EXPECT_TRUE(GrowBlock(block, size, int32(text.size()) + 1));
	memcpy(block, text.c_str(), text.size() + 1);
	return block;
}
