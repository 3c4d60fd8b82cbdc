#pragma once

// Shared set-up of the dictionary tests: a temporary folder, a captured
// alert list, and small dictionaries built inside the test.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dictionary/DictHooks.h"
#include "dictionary/DictMemory.h"
#include "dictionary/DictStore.h"
#include "tests/support/TempDictionary.h"

class DictTest : public testing::Test {
protected:
	void SetUp() override
	{
		SetDictProgramFolder(fFolder.Path().c_str());
		SetDictUserFolder(PathOf("user").c_str());
	}

	void TearDown() override
	{
		SetAllocationFailure(0);
		DictClose();
		SetDictProgramFolder(nullptr);
		SetDictUserFolder(nullptr);
		SetDictRunFinishedOnce(nullptr);
		SetDictConfiguredPath(nullptr);
	}

	std::string PathOf(const std::string& name) const { return fFolder.PathOf(name); }

	std::string Build(const std::string& name, const std::vector<std::string>& words)
	{
		std::string path = PathOf(name);
		BuildTestDictionary(path, words);
		return path;
	}

	static std::vector<std::string> Alerts() { return CapturedAlerts(); }

	TempFolder fFolder{"lxq-dict"};
	AlertCapture fAlerts;
};

// "w0000", "w0001", ...: words that sort in their numeric order.
inline std::vector<std::string> NumberedWords(int count, const char* prefix = "w")
{
	std::vector<std::string> words;
	for (int i = 0; i < count; i++) {
		char buffer[32];
		snprintf(buffer, sizeof(buffer), "%s%05d", prefix, i);
		words.push_back(buffer);
	}
	return words;
}
