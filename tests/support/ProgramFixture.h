#pragma once

// The whole program inside a test, with a place of its own: a private home
// (HOME, the settings and data folders, and a 0700 runtime folder for the
// roster), a program folder for its dictionaries, no start-up splash, the
// check run at rest, the command line holding only the program's name, and
// its alerts captured. The application is either made on the test's thread (MakeApp:
// the test steps it or runs its loop) or run with its loop on a thread of
// its own (StartProgram). TearDown ends either and puts everything back.

#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/LexiquetteApp.h"
#include "checking/OptionFlags.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictStore.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Application.h"
#include "kit/interface/Alert.h"
#include "tests/support/CheckRunReset.h"
#include "tests/support/TempDictionary.h"

// Environment variables set for a while; Restore (or the end of the
// object) puts back what each held before, newest first.
class EnvironmentOverride {
public:
	EnvironmentOverride() = default;
	~EnvironmentOverride() { Restore(); }

	EnvironmentOverride(const EnvironmentOverride&) = delete;
	EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

	void Set(const char* name, const std::string& value)
	{
		const char* previous = getenv(name);
		fSaved.push_back({name, previous != nullptr, previous != nullptr ? previous : ""});
		setenv(name, value.c_str(), 1);
	}

	void Restore()
	{
		for (auto each = fSaved.rbegin(); each != fSaved.rend(); ++each) {
			if (each->wasSet)
				setenv(each->name.c_str(), each->value.c_str(), 1);
			else
				unsetenv(each->name.c_str());
		}
		fSaved.clear();
	}

private:
	struct Saved {
		std::string name;
		bool wasSet;
		std::string value;
	};
	std::vector<Saved> fSaved;
};

class ProgramFixture : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(homeFolder.Path().empty());
		ASSERT_FALSE(programFolder.Path().empty());
		ASSERT_EQ(mkdir(homeFolder.PathOf("runtime").c_str(), 0700), 0);
		environment.Set("HOME", homeFolder.Path());
		environment.Set("XDG_CONFIG_HOME", homeFolder.PathOf("config"));
		environment.Set("XDG_DATA_HOME", homeFolder.PathOf("data"));
		environment.Set("XDG_RUNTIME_DIR", homeFolder.PathOf("runtime"));
		// No start-up splash: a modal window that takes the activation for a
		// second would take the test's input.
		environment.Set("LEXIQUETTE_NO_SPLASH", "1");
		SetDictProgramFolder(programFolder.Path().c_str());
		ResetCheckRunFlags();
		BApplication::SetCommandLineArgs(1, sArgv);
	}

	void TearDown() override
	{
		QuitProgram();
		delete app;
		app = nullptr;
		BApplication::SetCommandLineArgs(0, nullptr);
		options = OptionFlags();
		DictClose();
		SetDictProgramFolder(nullptr);
		environment.Restore();
	}

	// Builds `words` into a dictionary in the program's folder, where the
	// program finds it at start-up.
	bool BuildProgramDictionary(const std::vector<std::string>& words, const char* name = kDictionaryName)
	{
		return BuildTestDictionary(programFolder.PathOf(name), words);
	}

	std::string ProgramDictionary(const char* name = kDictionaryName) const { return programFolder.PathOf(name); }

	// Makes the application on the test's thread, as far as its constructor.
	void MakeApp()
	{
		app = new LexiquetteApp(kAppSignature);
		ASSERT_EQ(app->InitStatus(), 0) << "the program did not start";
	}

	// Makes the application on a thread of its own and runs its loop there
	// until it quits.
	void StartProgram()
	{
		appThread = std::thread([] {
			LexiquetteApp* running = new LexiquetteApp(kAppSignature);
			if (running->InitStatus() == 0)
				running->Run();
			delete running;
		});
	}

	// Asks the program started with StartProgram to quit and waits until
	// its thread has ended; nothing when it is not running.
	void QuitProgram()
	{
		if (!appThread.joinable())
			return;
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
		appThread.join();
	}

	static constexpr const char* kDictionaryName = "Test.lxqd";

	TempFolder homeFolder{"lxq-home"};
	TempFolder programFolder{"lxq-program"};
	EnvironmentOverride environment;
	// Alerts are captured, not shown: the routing to alert windows is put in
	// place first, so that the first window made cannot replace the capture.
	bool routed = (InstallAlertRouting(), true);
	AlertCapture alerts;
	// The application made by MakeApp; StartProgram's lives on appThread.
	LexiquetteApp* app = nullptr;
	std::thread appThread;

private:
	static inline char sProgramName[] = "lexiquette";
	static inline char* sArgv[] = {sProgramName, nullptr};
};
