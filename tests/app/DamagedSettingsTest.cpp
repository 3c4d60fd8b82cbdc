#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/LexiquetteApp.h"
#include "checking/OptionFlags.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictStore.h"
#include "kit/app/Application.h"
#include "tests/support/TempDictionary.h"

namespace {

char sProgramName[] = "lexiquette";
char* sArgv[] = {sProgramName, nullptr};

std::string ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The program started over a settings file that a test has put in place.
class DamagedSettingsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// No start-up splash: it would take the activation and the input.
		setenv("LEXIQUETTE_NO_SPLASH", "1", 1);
		ASSERT_FALSE(configFolder.Path().empty());
		setenv("XDG_CONFIG_HOME", configFolder.Path().c_str(), 1);
		ASSERT_TRUE(BuildTestDictionary(configFolder.PathOf("Test.lxqd"), {"a", "the", "word"}));
		SetDictProgramFolder(configFolder.Path().c_str());
		BApplication::SetCommandLineArgs(1, sArgv);
	}

	void TearDown() override
	{
		delete app;
		BApplication::SetCommandLineArgs(0, nullptr);
		options = OptionFlags();
		DictClose();
		SetDictProgramFolder(nullptr);
		unsetenv("XDG_CONFIG_HOME");
	}

	// Starts the program as far as its message loop would: the constructor,
	// then ReadyToRun.
	void Start()
	{
		app = new LexiquetteApp(kAppSignature);
		ASSERT_EQ(app->InitStatus(), 0) << "the program did not start";
		app->ReadyToRun();
	}

	void Quit()
	{
		delete app;
		app = nullptr;
	}

	std::string SettingsFile() const { return configFolder.PathOf("_LP_x-vnd.pellory-LXQE/settings"); }

	TempFolder configFolder{"lxq-damaged"};
	AlertCapture alerts;
	LexiquetteApp* app = nullptr;
};

TEST_F(DamagedSettingsTest, DamagedFileIsKeptAsideTheUserToldAndTheDefaultsUsed)
{
	// A good settings file with two options away from their defaults.
	Start();
	options.CheckCaps = 0;
	options.HTML = 1;
	Quit();
	const std::string good = ReadFile(SettingsFile());
	ASSERT_GT(good.size(), 8u);
	std::string flipped = good;
	flipped[4] = char(flipped[4] ^ 0x20); // the first byte of the message

	const std::string copy = SettingsFile() + ".damaged";
	const std::string told = "The settings file was damaged, so the options have been reset to their defaults. "
							 "The damaged file was kept as \"" + copy + "\".";
	struct Case {
		const char* what;
		std::string bytes;
	};
	const Case cases[] = {
		{"one damaged byte", flipped},
		{"cut short", good.substr(0, good.size() / 2)},
		{"three bytes", good.substr(0, 3)},
	};
	for (const Case& each : cases) {
		SCOPED_TRACE(each.what);
		WriteFile(SettingsFile(), each.bytes);
		options.CheckCaps = 0;
		options.HTML = 1;
		CapturedAlerts().clear();
		Start();
		EXPECT_EQ(options.CheckCaps, 1);
		EXPECT_EQ(options.HTML, 0);
		EXPECT_EQ(CapturedAlerts(), std::vector<std::string>{told});
		// The newest damaged copy is the one kept.
		EXPECT_EQ(ReadFile(copy), each.bytes);
		Quit();

		// The defaults were saved in its place: the next start is a quiet one.
		CapturedAlerts().clear();
		options.CheckCaps = 0;
		Start();
		EXPECT_EQ(options.CheckCaps, 1);
		EXPECT_TRUE(CapturedAlerts().empty());
		Quit();
	}
}

TEST_F(DamagedSettingsTest, EmptySettingsFileIsANewOneNotDamage)
{
	Start();
	Quit();
	WriteFile(SettingsFile(), "");
	options.HTML = 1;
	Start();
	EXPECT_EQ(options.HTML, 0);
	EXPECT_TRUE(CapturedAlerts().empty());
	EXPECT_FALSE(std::filesystem::exists(SettingsFile() + ".damaged"));
}

} // namespace
