// A clipboard check through the application's own run: the clipboard's text
// is read, its problems are presented and answered, and the checked text is
// written back with the clipboard's own bytes wherever nothing was replaced.

#include <algorithm>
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
#include "kit/app/Clipboard.h"
#include "kit/app/Message.h"
#include "tests/support/TempDictionary.h"

namespace {

char sProgramName[] = "lexiquette";
char* sArgv[] = {sProgramName, nullptr};

// The answers of the show hook: a questioned word found here is replaced by
// its entry, any other is skipped. Every question is recorded.
std::map<std::string, std::string> sReplacements;
std::vector<std::string> sQuestions;

void AnswerProblem(const ProblemDecision& decision)
{
	const std::string question(decision.question.String(), decision.question.Length());
	sQuestions.push_back(question);
	const auto found = sReplacements.find(question);
	checkRun.chosenReplacement = found != sReplacements.end() ? found->second.c_str() : nullptr;
	checkRun.waitingForUser = 0;
}

void PutOnClipboard(const BMessage& content)
{
	BClipboard clipboard("system");
	ASSERT_TRUE(clipboard.Lock());
	*clipboard.Data() = content;
	ASSERT_EQ(clipboard.Commit(), B_OK);
	clipboard.Unlock();
}

BMessage ClipboardContent()
{
	BClipboard clipboard("system");
	if (!clipboard.Lock())
		return BMessage();
	BMessage content(*clipboard.Data());
	clipboard.Unlock();
	return content;
}

class ClipboardCheckTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(configFolder.Path().empty());
		setenv("XDG_CONFIG_HOME", configFolder.Path().c_str(), 1);
		ASSERT_TRUE(BuildTestDictionary(configFolder.PathOf("Test.lxqd"), {"cat", "ok", "sat", "the"}));
		SetDictProgramFolder(configFolder.Path().c_str());
		checkRun.source = DocSource(0);
		checkRun.clipboardCheckRequested = 0;
		checkRun.stopRequested = 0;
		checkRun.waitingForUser = 0;
		checkRun.documentFinished = 0;
		checkRun.documentModified = 0;
		BApplication::SetCommandLineArgs(1, sArgv);
		app = new LexiquetteApp(kAppSignature);
		ASSERT_EQ(app->InitStatus(), 0);
		sReplacements.clear();
		sQuestions.clear();
		previousHook = SetProblemShowHook(AnswerProblem);
	}

	void TearDown() override
	{
		SetProblemShowHook(previousHook);
		PutOnClipboard(BMessage());
		delete app;
		BApplication::SetCommandLineArgs(0, nullptr);
		options = OptionFlags();
		DictClose();
		SetDictProgramFolder(nullptr);
		unsetenv("XDG_CONFIG_HOME");
	}

	// Requests a clipboard check and steps the run until it is back at rest.
	void RunClipboardCheck()
	{
		const uint32 commitsBefore = BClipboard("system").LocalCount();
		app->RequestClipboardCheck();
		int pulses = 0;
		do
			app->Pulse();
		while (++pulses < 200 && (checkRun.clipboardCheckRequested != 0 || app->GetRunState() != 0));
		EXPECT_EQ(app->GetRunState(), 0) << "the check did not end";
		EXPECT_EQ(checkRun.clipboardCheckRequested, 0);
		commits = BClipboard("system").LocalCount() - commitsBefore;
	}

	TempFolder configFolder{"lxq-clip"};
	AlertCapture alerts;
	LexiquetteApp* app = nullptr;
	problem_show_hook previousHook = nullptr;
	uint32 commits = 0;
};

TEST_F(ClipboardCheckTest, ReplacesOnlyTheChosenWordsBytes)
{
	// Emoji and CJK (which the engine cannot hold), accented letters it
	// holds, a letter with a combining accent, curly quotes, a byte-order
	// mark and a CR LF, with a replaced word on either side of most of them.
	const std::string before =
		"\xEF\xBB\xBFTeh cat sat. \xF0\x9F\x98\x80 Caf\xC3\xA9, e\xCC\x81t\xC3\xA9 "
		"\xE2\x80\x9Cok\xE2\x80\x9D\r\nzorp \xE6\x97\xA5\xE6\x9C\xAC the end\n";
	const std::string after =
		"\xEF\xBB\xBFThe cat sat. \xF0\x9F\x98\x80 Caf\xC3\xA9, e\xCC\x81t\xC3\xA9 "
		"\xE2\x80\x9Cok\xE2\x80\x9D\r\nzap \xE6\x97\xA5\xE6\x9C\xAC the end\n";
	BMessage content;
	content.AddData("text/plain", B_MIME_TYPE, before.data(), ssize_t(before.size()), false);
	content.AddInt32("other", 7);
	PutOnClipboard(content);
	sReplacements = {{"Teh", "The"}, {"zorp", "zap"}};

	RunClipboardCheck();

	EXPECT_EQ(commits, 1u);
	// The engine saw the words in its own bytes; the foreign characters
	// joined none of them.
	EXPECT_NE(std::find(sQuestions.begin(), sQuestions.end(), "Teh"), sQuestions.end());
	EXPECT_NE(std::find(sQuestions.begin(), sQuestions.end(), "zorp"), sQuestions.end());
	EXPECT_NE(std::find(sQuestions.begin(), sQuestions.end(), "Caf\x8E"), sQuestions.end());
	const BMessage written = ClipboardContent();
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(written.FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
	EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(size)), after);
	EXPECT_EQ(written.CountNames(B_ANY_TYPE), 1) << "only the plain text is written back";
	EXPECT_TRUE(CapturedAlerts().empty());
}

TEST_F(ClipboardCheckTest, NothingToCheckWritesNothing)
{
	BMessage emptyText;
	emptyText.AddData("text/plain", B_MIME_TYPE, "", 0, false);
	BMessage otherData;
	otherData.AddData("image/png", B_MIME_TYPE, "\x89PNG", 4, false);
	const struct {
		const char* name;
		BMessage content;
	} cases[] = {
		{"an empty clipboard", BMessage()},
		{"plain text of no bytes", emptyText},
		{"no plain text", otherData},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		PutOnClipboard(c.content);
		RunClipboardCheck();
		EXPECT_EQ(commits, 0u);
		EXPECT_TRUE(sQuestions.empty());
		EXPECT_EQ(ClipboardContent().CountNames(B_ANY_TYPE), c.content.CountNames(B_ANY_TYPE));
	}
	EXPECT_TRUE(CapturedAlerts().empty());
}

} // namespace
