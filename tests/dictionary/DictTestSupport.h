#pragma once

// Shared set-up of the dictionary tests: a temporary folder, a captured
// alert list, and small dictionaries built inside the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dictionary/DictBuilder.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictMemory.h"
#include "dictionary/DictStore.h"
#include "kit/app/ProgramAlert.h"

inline std::vector<std::string>& CapturedAlerts()
{
	static std::vector<std::string> alerts;
	return alerts;
}

inline void CaptureAlert(const char* text)
{
	CapturedAlerts().push_back(text);
}

class DictTest : public testing::Test {
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/lxq-dict-XXXXXX";
		fFolder = mkdtemp(pattern);
		CapturedAlerts().clear();
		fPreviousAlert = SetAlertFunction(CaptureAlert);
		SetDictProgramFolder(fFolder.c_str());
	}

	void TearDown() override
	{
		SetAllocationFailure(0);
		DictClose();
		SetDictProgramFolder(nullptr);
		SetDictRunFinishedOnce(nullptr);
		SetDictConfiguredPath(nullptr);
		SetAlertFunction(fPreviousAlert);
		std::filesystem::remove_all(fFolder);
	}

	std::string PathOf(const std::string& name) const { return fFolder + "/" + name; }

	std::string Build(const std::string& name, const std::vector<std::string>& words)
	{
		std::string path = PathOf(name);
		DictBuildResult result;
		std::string message;
		EXPECT_EQ(BuildDictionaryFile(path.c_str(), words, &result, &message), B_OK) << message;
		return path;
	}

	static std::vector<std::string> Alerts() { return CapturedAlerts(); }

	std::string fFolder;
	alert_function fPreviousAlert = nullptr;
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
