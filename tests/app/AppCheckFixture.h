#pragma once

// Set-up shared by the tests that check a text through the application's own
// run: the application object with private settings and data folders, a
// small dictionary, and a show hook that answers each presented problem
// (a question found in `replacements` is replaced by its entry, any other is
// skipped) and records the questions. The run is stepped by calling the
// application's Pulse on the test's thread, as its loop would.

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/LexiquetteApp.h"
#include "checking/CheckRun.h"
#include "checking/OptionFlags.h"
#include "checking/ProblemPresenter.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictStore.h"
#include "kit/app/Application.h"
#include "kit/support/Autolock.h"
#include "tests/support/CheckRunReset.h"
#include "tests/support/TempDictionary.h"

class AppCheckTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(homeFolder.Path().empty());
		setenv("XDG_CONFIG_HOME", homeFolder.PathOf("config").c_str(), 1);
		setenv("XDG_DATA_HOME", homeFolder.PathOf("data").c_str(), 1);
		ASSERT_TRUE(BuildTestDictionary(homeFolder.PathOf("Test.lxqd"),
			{"a", "cat", "dog", "end", "ok", "sat", "some", "the", "words"}));
		SetDictProgramFolder(homeFolder.Path().c_str());
		ResetCheckRunFlags();
		BApplication::SetCommandLineArgs(1, sArgv);
		app = new LexiquetteApp(kAppSignature);
		ASSERT_EQ(app->InitStatus(), 0);
		replacements.clear();
		questions.clear();
		onQuestion = nullptr;
		sCurrent = this;
		previousHook = SetProblemShowHook(AnswerProblem);
	}

	void TearDown() override
	{
		SetProblemShowHook(previousHook);
		sCurrent = nullptr;
		delete app;
		BApplication::SetCommandLineArgs(0, nullptr);
		options = OptionFlags();
		DictClose();
		SetDictProgramFolder(nullptr);
		unsetenv("XDG_CONFIG_HOME");
		unsetenv("XDG_DATA_HOME");
	}

	// Opens the test dictionary, as the program does when it starts.
	void OpenDictionary()
	{
		ASSERT_TRUE(OpenTestDictionary(homeFolder.PathOf("Test.lxqd"), DICT_READ_ONLY));
	}

	// Steps the run until it is back at rest; false when it is not within
	// `pulses` steps.
	bool StepUntilRest(int pulses)
	{
		int stepped = 0;
		do
			app->Pulse();
		while (++stepped < pulses && (checkRun.clipboardCheckRequested != 0 || app->GetRunState() != 0));
		return app->GetRunState() == 0 && checkRun.clipboardCheckRequested == 0;
	}

	size_t CountQuestions(const std::string& question) const
	{
		size_t count = 0;
		for (const std::string& each : questions)
			count += each == question ? 1 : 0;
		return count;
	}

	TempFolder homeFolder{"lxq-home"};
	AlertCapture alerts;
	LexiquetteApp* app = nullptr;
	std::map<std::string, std::string> replacements;
	std::vector<std::string> questions;
	// Called with each question before it is answered.
	std::function<void(const std::string& question)> onQuestion;

private:
	static void AnswerProblem(const ProblemDecision& decision)
	{
		AppCheckTest* test = sCurrent;
		const std::string question(decision.question.String(), decision.question.Length());
		test->questions.push_back(question);
		if (test->onQuestion)
			test->onQuestion(question);
		const auto found = test->replacements.find(question);
		checkRun.chosenReplacement = found != test->replacements.end() ? found->second.c_str() : nullptr;
		checkRun.waitingForUser = 0;
	}

	static inline char sProgramName[] = "lexiquette";
	static inline char* sArgv[] = {sProgramName, nullptr};
	static inline AppCheckTest* sCurrent = nullptr;
	problem_show_hook previousHook = nullptr;
};
