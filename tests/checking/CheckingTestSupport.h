#pragma once

// Shared set-up of the checking tests: a small dictionary built in a
// temporary folder and opened, the options back to their defaults, and the
// alerts captured.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "checking/OptionFlags.h"
#include "dictionary/DictBuilder.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictMemory.h"
#include "dictionary/DictStore.h"
#include "kit/app/ProgramAlert.h"
#include "kit/support/Autolock.h"

inline std::vector<std::string>& CheckingAlerts()
{
	static std::vector<std::string> alerts;
	return alerts;
}

inline void CaptureCheckingAlert(const char* text)
{
	CheckingAlerts().push_back(text);
}

// The words of the fixture dictionary.
inline std::vector<std::string> FixtureWords()
{
	return {"a", "an", "apple", "and", "cat", "dog", "end", "hello", "honest", "hour", "is", "it", "next",
		"Paris", "pear", "text", "the", "word", "world", "yes", "no", "don't", "e.g.", "well-known", "bold",
		"b", "take", "one", "stop", "see", "this", "some", "words", "here", "more", "go", "sat", "fact", "known", "well", "quoted", "start"};
}

// Builds `words` into a temporary dictionary and opens it; closes and
// removes it at the end.
class FixtureDictionary {
public:
	explicit FixtureDictionary(const std::vector<std::string>& words = FixtureWords())
	{
		char pattern[] = "/tmp/lxq-checking-XXXXXX";
		char* folder = mkdtemp(pattern);
		EXPECT_NE(folder, nullptr);
		fFolder = folder != nullptr ? folder : "/tmp";
		fPath = fFolder + "/fixture.lxqd";
		BAutolock lock(DictStoreLock);
		DictBuildResult result;
		std::string message;
		EXPECT_EQ(BuildDictionaryFile(fPath.c_str(), words, &result, &message), B_OK) << message;
		Reopen();
	}

	// Opens the dictionary again (after the fatal path closed it).
	void Reopen()
	{
		BAutolock lock(DictStoreLock);
		int32 error = 0;
		EXPECT_EQ(DictOpenFile(fPath.c_str(), DICT_READ_WRITE, &error), DICT_OPEN_OK);
	}

	const std::string& Path() const { return fPath; }

	~FixtureDictionary()
	{
		BAutolock lock(DictStoreLock);
		DictClose();
		std::filesystem::remove_all(fFolder);
	}

	FixtureDictionary(const FixtureDictionary&) = delete;
	FixtureDictionary& operator=(const FixtureDictionary&) = delete;

private:
	std::string fFolder;
	std::string fPath;
};
