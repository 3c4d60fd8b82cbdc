#pragma once

// Shared set-up for the preferences tests: a private settings folder per
// test and one registered application.

#include <gtest/gtest.h>
#include <string>

#include "prefs/Prefs.h"

// A fresh folder that XDG_CONFIG_HOME (the user settings folder) and
// KIT_COMMON_SETTINGS_DIR point to for the life of the object.
class ScratchSettings {
public:
	ScratchSettings();
	~ScratchSettings();
	const std::string& Path() const { return fPath; }

private:
	std::string fPath;
	std::string fOldConfig;
	std::string fOldCommon;
	bool fHadConfig = false;
	bool fHadCommon = false;
};

class PrefsTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// <settings>/_LP_<app>/<name>
	std::string SetFile(const char* name) const;

	ScratchSettings fSettings;
	PrefApp* fApp = nullptr;
	static constexpr const char* kAppName = "x-test.prefs";
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Runs a program with changed environment entries ("NAME=value" sets, a bare
// "NAME" removes), gives its
// standard output and its exit code (-1 when it did not exit normally or
// took longer than `timeoutSeconds`).
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
	const std::vector<std::string>& environment, std::string* output, int timeoutSeconds = 30);

// A program or library built beside the tests.
std::string BuiltFile(const std::string& relative);
