#pragma once

// Shared set-up of the suggestion tests: a small dictionary built in a
// temporary folder and opened read-only, alerts captured (none may be
// shown), and the checking state the generator reads put to known values.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "checking/OptionFlags.h"
#include "checking/SpellingPass.h"
#include "checking/WordItem.h"
#include "dictionary/DictStore.h"
#include "suggestions/GenerateSuggestions.h"
#include "suggestions/GuessCollector.h"
#include "tests/support/TempDictionary.h"

class SuggestionTest : public testing::Test {
protected:
	void SetUp() override
	{
		fFolder.emplace("lxq-suggest");
		fAlerts.emplace();
		options = OptionFlags();
		capitalFlag = 0;
		elisionLetter = 0;
	}

	void TearDown() override
	{
		DictClose();
		fAlerts.reset();
		fFolder.reset();
		EXPECT_TRUE(CapturedAlerts().empty()) << CapturedAlerts().front();
	}

	// Builds a dictionary of `words` and opens it read-only.
	void OpenDictionary(const std::vector<std::string>& words)
	{
		std::string path = fFolder->PathOf("fixture.lxqd");
		DictBuildResult result;
		ASSERT_TRUE(BuildTestDictionary(path, words, &result));
		ASSERT_TRUE(result.rejected.empty());
		ASSERT_TRUE(OpenTestDictionary(path, DICT_READ_ONLY));
	}

	// The rows the guess list would show for `word`, with the capital flag
	// as the spelling pass sets it for the word.
	static std::vector<std::string> Suggest(const char* word)
	{
		capitalFlag = (word[0] >= 'A' && word[0] <= 'Z') ? ITEM_CAPITAL : 0;
		GuessCollector guesses;
		GenerateSuggestions(word, guesses);
		return guesses.Guesses();
	}

	// Made in SetUp and dropped in TearDown, so that a test may start over.
	std::optional<TempFolder> fFolder;
	std::optional<AlertCapture> fAlerts;
};
