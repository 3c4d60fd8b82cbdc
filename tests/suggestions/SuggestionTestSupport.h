#pragma once

// Shared set-up of the suggestion tests: a small dictionary built in a
// temporary folder and opened read-only, alerts captured, and the checking
// state the generator reads put to known values.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "checking/OptionFlags.h"
#include "checking/SpellingPass.h"
#include "checking/WordItem.h"
#include "dictionary/DictBuilder.h"
#include "dictionary/DictStore.h"
#include "kit/app/ProgramAlert.h"
#include "kit/support/Autolock.h"
#include "suggestions/GenerateSuggestions.h"
#include "suggestions/GuessCollector.h"

inline std::vector<std::string>& SuggestionAlerts()
{
	static std::vector<std::string> alerts;
	return alerts;
}

inline void CaptureSuggestionAlert(const char* text)
{
	SuggestionAlerts().push_back(text);
}

class SuggestionTest : public testing::Test {
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/lxq-suggest-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		fFolder = pattern;
		SuggestionAlerts().clear();
		fPreviousAlert = SetAlertFunction(CaptureSuggestionAlert);
		options = OptionFlags();
		capitalFlag = 0;
		elisionLetter = 0;
	}

	void TearDown() override
	{
		DictClose();
		SetAlertFunction(fPreviousAlert);
		std::filesystem::remove_all(fFolder);
		EXPECT_TRUE(SuggestionAlerts().empty()) << SuggestionAlerts().front();
	}

	// Builds a dictionary of `words` and opens it read-only.
	void OpenDictionary(const std::vector<std::string>& words)
	{
		BAutolock lock(DictStoreLock);
		std::string path = fFolder + "/fixture.lxqd";
		DictBuildResult result;
		std::string message;
		ASSERT_EQ(BuildDictionaryFile(path.c_str(), words, &result, &message), B_OK) << message;
		ASSERT_TRUE(result.rejected.empty() && result.unfindable.empty());
		ASSERT_EQ(DictOpenFile(path.c_str(), DICT_READ_ONLY, nullptr), DICT_OPEN_OK);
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

	std::string fFolder;
	alert_function fPreviousAlert = nullptr;
};
