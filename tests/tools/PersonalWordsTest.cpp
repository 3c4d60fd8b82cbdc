// Which words a personal word list accepts: a word as listed, any
// capitalisation of a word listed in lower case, and capitals of any word.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/lxq/PersonalWords.h"

namespace {

TEST(PersonalWordsTest, ListAcceptsItsWordsTheirCapitalisationsAndCapitals)
{
	PersonalWords list{std::string()};
	for (const char* word : {"brwon", "Zzyx", "iPhone", "caf\xC3\xA9", "\xC3\xA9t\xC3\xA9s"})
		list.Add(word);
	const std::vector<std::pair<std::string, bool>> cases = {
		{"brwon", true},
		{"Brwon", true},
		{"BRWON", true},
		{"bRwon", true},
		{"Zzyx", true},
		{"ZZYX", true},
		{"zzyx", false},
		{"ZZyx", false},
		{"iPhone", true},
		{"IPHONE", true},
		{"Iphone", false},
		{"iphone", false},
		{"CAF\xC3\x89", true},
		{"\xC3\x89T\xC3\x89S", true},
		{"QWERTZ", false},
		{"BRWONS", false},
		{"", false},
	};
	for (const auto& [word, accepted] : cases)
		EXPECT_EQ(list.Accepts(word), accepted) << word;
}

} // namespace
