#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/Settings.h"
#include "checking/OptionFlags.h"
#include "kit/app/Message.h"
#include "prefs/Prefs.h"
#include "tests/support/SpawnWithOutput.h"
#include "tests/support/TempDictionary.h"

namespace {

// The program's set "settings" in a private settings folder.
class SettingsTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		setenv("XDG_CONFIG_HOME", fFolder.Path().c_str(), 1);
		ASSERT_EQ(PREFInit("x-vnd.pellory-LXQE", &fApp), B_OK);
		ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &fSet), B_OK);
	}

	void TearDown() override
	{
		if (fSet != nullptr)
			PREFDisposeSet(&fSet);
		PREFShutdown(fApp);
		unsetenv("XDG_CONFIG_HOME");
	}

	// Drops the set and loads it from its file again.
	void LoadFromDisk()
	{
		ASSERT_EQ(PREFDisposeSet(&fSet), B_OK);
		ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &fSet), B_OK);
	}

	TempFolder fFolder{"lxq-settings"};
	PrefApp* fApp = nullptr;
	PrefSet* fSet = nullptr;
};

// The stored keys, as the settings file names them, with their defaults.
struct StoredKey {
	const char* key;
	uint8 OptionFlags::*flag;
	uint8 defaultValue;
};
const StoredKey kStoredKeys[] = {
	{"QuickAdd", &OptionFlags::QuickAdd, 0},
	{"QuickSkip", &OptionFlags::QuickSkip, 0},
	{"QuickReplace", &OptionFlags::QuickReplace, 0},
	{"QuickDelete", &OptionFlags::QuickDelete, 0},
	{"CheckCaps", &OptionFlags::CheckCaps, 1},
	{"HTML", &OptionFlags::HTML, 0},
	{"CheckDup", &OptionFlags::CheckDup, 1},
	{"CheckNum", &OptionFlags::CheckNum, 1},
	{"CheckPSpace", &OptionFlags::CheckPSpace, 0},
	{"CheckPCap", &OptionFlags::CheckPCap, 1},
	{"CheckHyph", &OptionFlags::CheckHyph, 0},
	{"MakBak", &OptionFlags::MakBak, 0},
	{"doAGuess", &OptionFlags::doAGuess, 1},
	{"ExtGuess", &OptionFlags::ExtGuess, 1},
	{"CheckSpcPunc", &OptionFlags::CheckSpcPunc, 1},
	{"CheckAn", &OptionFlags::CheckAn, 1},
	{"Check2Space", &OptionFlags::Check2Space, 0},
	{"optQuitAfterTP", &OptionFlags::optQuitAfterTP, 0},
};

// Every flag set to `value`.
OptionFlags AllFlags(uint8 value)
{
	OptionFlags flags;
	for (const StoredKey& each : kStoredKeys)
		flags.*each.flag = value;
	return flags;
}

TEST_F(SettingsTest, EmptySetGivesTheDefaults)
{
	OptionFlags flags = AllFlags(9);
	LoadSettingsFrom(fSet, &flags);
	for (const StoredKey& each : kStoredKeys)
		EXPECT_EQ(flags.*each.flag, each.defaultValue) << each.key;
}

TEST_F(SettingsTest, LoadReadsEveryFlagFromItsKey)
{
	for (const StoredKey& each : kStoredKeys) {
		const uint8 value = each.defaultValue != 0 ? 0 : 1;
		ASSERT_EQ(PREFSetData(fSet, each.key, &value, 1, B_BOOL_TYPE), B_OK) << each.key;
	}
	OptionFlags flags;
	LoadSettingsFrom(fSet, &flags);
	for (const StoredKey& each : kStoredKeys)
		EXPECT_EQ(flags.*each.flag, each.defaultValue != 0 ? 0 : 1) << each.key;
}

TEST_F(SettingsTest, SaveWritesEveryFlagAsOneBoolByteToTheSettingsFile)
{
	OptionFlags flags;
	flags.HTML = 1;
	flags.CheckCaps = 0;
	SaveSettingsTo(fSet, flags, "/dicts/English");
	EXPECT_TRUE(std::filesystem::exists(fFolder.PathOf("_LP_x-vnd.pellory-LXQE/settings")));
	LoadFromDisk();

	for (const StoredKey& each : kStoredKeys) {
		const void* data = nullptr;
		ssize_t size = 0;
		type_code type = 0;
		ASSERT_EQ(PREFGetData(fSet, each.key, &data, &size, &type), B_OK) << each.key;
		EXPECT_EQ(type, B_BOOL_TYPE) << each.key;
		EXPECT_EQ(size, 1) << each.key;
		EXPECT_EQ(*static_cast<const uint8*>(data), flags.*each.flag) << each.key;
	}
	const void* data = nullptr;
	ssize_t size = 0;
	type_code type = 0;
	ASSERT_EQ(PREFGetData(fSet, "dictname", &data, &size, &type), B_OK);
	EXPECT_EQ(type, B_STRING_TYPE);
	EXPECT_EQ(size, ssize_t(strlen("/dicts/English") + 1));
	EXPECT_EQ(ConfiguredDictionaryName(fSet), "/dicts/English");

	OptionFlags loaded = AllFlags(9);
	LoadSettingsFrom(fSet, &loaded);
	EXPECT_EQ(loaded.HTML, 1);
	EXPECT_EQ(loaded.CheckCaps, 0);
}

TEST_F(SettingsTest, StoredTwoLoadsAsOnAndSavesAsOne)
{
	uint8 two = 2;
	ASSERT_EQ(PREFSetData(fSet, "CheckHyph", &two, 1, B_BOOL_TYPE), B_OK);
	OptionFlags flags;
	LoadSettingsFrom(fSet, &flags);
	EXPECT_EQ(flags.CheckHyph, 2);
	SaveSettingsTo(fSet, flags, nullptr);
	LoadFromDisk();
	const void* data = nullptr;
	ASSERT_EQ(PREFGetData(fSet, "CheckHyph", &data, nullptr, nullptr), B_OK);
	EXPECT_EQ(*static_cast<const uint8*>(data), 1);
}

TEST_F(SettingsTest, WithoutADictionaryTheStoredNameStays)
{
	ASSERT_EQ(PREFSetData(fSet, "dictname", "/old/dict", 10, B_STRING_TYPE), B_OK);
	SaveSettingsTo(fSet, OptionFlags(), nullptr);
	LoadFromDisk();
	EXPECT_EQ(ConfiguredDictionaryName(fSet), "/old/dict");
}

TEST_F(SettingsTest, ConfiguredDictionaryNameIsEmptyWhenMissingAndNeverReadsPastTheItem)
{
	EXPECT_EQ(ConfiguredDictionaryName(fSet), "");
	EXPECT_EQ(ConfiguredDictionaryName(nullptr), "");
	// An item of another type, without its terminating 0.
	ASSERT_EQ(PREFSetData(fSet, "dictname", "abc", 3, B_RAW_TYPE), B_OK);
	EXPECT_EQ(ConfiguredDictionaryName(fSet), "abc");
}

// What lxq prints on standard output for `args`, with `env` added to the
// environment.
std::string LxqOutput(std::vector<std::string> args, const std::vector<std::string>& env = {})
{
	args.insert(args.begin(), LXQ_PROGRAM);
	pid_t pid = 0;
	const int fd = SpawnWithOutput(args, &pid, env);
	if (fd < 0)
		return "(cannot run)";
	std::string out;
	char buffer[4096];
	ssize_t got;
	while ((got = read(fd, buffer, sizeof(buffer))) > 0)
		out.append(buffer, size_t(got));
	close(fd);
	int status = 0;
	waitpid(pid, &status, 0);
	return out;
}

TEST_F(SettingsTest, LxqChecksWithTheSavedOptionsAndWritesNoSettings)
{
	TempFolder work("lxq-tool");
	const std::string dictionary = work.PathOf("words.lxqd");
	ASSERT_TRUE(BuildTestDictionary(dictionary, {"and", "end", "the"}));
	const std::string text = work.PathOf("text.txt");
	FILE* file = fopen(text.c_str(), "w");
	ASSERT_NE(file, nullptr);
	fputs("The end and and the end.\n", file);
	fclose(file);
	OptionFlags saved;
	saved.CheckDup = 0;
	SaveSettingsTo(fSet, saved, nullptr);
	// lxq may only read the settings folder.
	const std::string settingsFolder = fFolder.PathOf("_LP_x-vnd.pellory-LXQE");
	const auto entries = [&] {
		std::vector<std::string> names;
		for (const auto& entry : std::filesystem::recursive_directory_iterator(fFolder.Path()))
			names.push_back(entry.path().string());
		return names;
	};
	const std::vector<std::string> before = entries();
	ASSERT_EQ(chmod(settingsFolder.c_str(), 0555), 0);

	const std::string repeated = text + ":1:9: Repeated word: and and\n";
	EXPECT_EQ(LxqOutput({"check", "--dict", dictionary, text}), "");
	EXPECT_EQ(LxqOutput({"check", "--dict", dictionary, "--option", "CheckDup=on", text}), repeated);
	// Without any settings the defaults hold.
	EXPECT_EQ(LxqOutput({"check", "--dict", dictionary, text}, {"XDG_CONFIG_HOME=" + work.PathOf("none")}), repeated);

	chmod(settingsFolder.c_str(), 0755);
	EXPECT_EQ(entries(), before);
	EXPECT_FALSE(std::filesystem::exists(work.PathOf("none")));
}

TEST_F(SettingsTest, LxqChecksWithTheProgramsDictionaryUnlessToldOtherwise)
{
	TempFolder work("lxq-tool");
	const std::string mine = work.PathOf("mine.lxqd");
	const std::string other = work.PathOf("other.lxqd");
	ASSERT_TRUE(BuildTestDictionary(mine, {"the", "zorp"}));
	ASSERT_TRUE(BuildTestDictionary(other, {"the"}));
	const std::string text = work.PathOf("text.txt");
	FILE* file = fopen(text.c_str(), "w");
	ASSERT_NE(file, nullptr);
	fputs("The zorp\n", file);
	fclose(file);
	const std::vector<std::string> noSettings = {"XDG_CONFIG_HOME=" + work.PathOf("none")};
	const std::string bundled = LxqOutput({"check", text}, noSettings);

	SaveSettingsTo(fSet, OptionFlags(), mine.c_str());
	EXPECT_EQ(LxqOutput({"check", text}), "");
	// --dict wins over the setting.
	EXPECT_NE(LxqOutput({"check", "--dict", other, text}).find(":1:5: "), std::string::npos);
	// A dictionary that is gone leaves the bundled one.
	SaveSettingsTo(fSet, OptionFlags(), work.PathOf("gone.lxqd").c_str());
	EXPECT_EQ(LxqOutput({"check", text}), bundled);
}

} // namespace
