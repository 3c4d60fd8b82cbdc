#pragma once

// Set-up shared by the tests that check a text through the application's own
// run: the program in a place of its own (ProgramFixture) with a small
// dictionary, the application object made on the test's thread, and a show
// hook that answers each presented problem (a question found in
// `replacements` is replaced by its entry, any other is skipped) and records
// the questions. The run is stepped by calling the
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
#include "tests/support/ProgramFixture.h"

class AppCheckTest : public ProgramFixture {
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
		ASSERT_TRUE(BuildProgramDictionary({"a", "cat", "dog", "end", "ok", "sat", "some", "the", "words"}));
		ASSERT_NO_FATAL_FAILURE(MakeApp());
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
		ProgramFixture::TearDown();
	}

	// Opens the test dictionary, as the program does when it starts.
	void OpenDictionary()
	{
		ASSERT_TRUE(OpenTestDictionary(ProgramDictionary(), DICT_READ_ONLY));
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

	static inline AppCheckTest* sCurrent = nullptr;
	problem_show_hook previousHook = nullptr;
};
