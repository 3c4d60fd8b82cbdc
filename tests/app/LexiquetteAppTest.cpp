#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/LexiquetteApp.h"
#include "app/MessageCodes.h"
#include "app/TextSources.h"
#include "checking/CheckRun.h"
#include "checking/OptionFlags.h"
#include "checking/ProblemPresenter.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictStore.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/app/MessageFilter.h"
#include "kit/storage/EntryRef.h"
#include "kit/support/Autolock.h"
#include "tests/support/CheckRunReset.h"
#include "tests/support/RunWithinBound.h"
#include "tests/support/TempDictionary.h"

namespace {

char sProgramName[] = "lexiquette";
char* sArgv[] = {sProgramName, nullptr};


class LexiquetteAppTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// No start-up splash: it would take the activation and the input.
		setenv("LEXIQUETTE_NO_SPLASH", "1", 1);
		// The application's settings go to a private settings folder.
		ASSERT_FALSE(configFolder.Path().empty());
		setenv("XDG_CONFIG_HOME", configFolder.Path().c_str(), 1);
		// The program's folder holds a small dictionary, found at start-up.
		ASSERT_TRUE(BuildTestDictionary(configFolder.PathOf("Test.lxqd"), {"a", "the", "word"}));
		SetDictProgramFolder(configFolder.Path().c_str());
		ResetCheckRunFlags();
		// No command-line entries reach the application as refs.
		BApplication::SetCommandLineArgs(1, sArgv);
		app = new LexiquetteApp(kAppSignature);
		ASSERT_EQ(app->InitStatus(), 0);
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

	void Send(uint32 what)
	{
		BMessage message(what);
		app->MessageReceived(&message);
	}

	TempFolder configFolder{"lxq-app"};
	AlertCapture alerts;
	LexiquetteApp* app = nullptr;
};

TEST_F(LexiquetteAppTest, SettingsAreSavedAtExitAndReadAtStart)
{
	options.CheckCaps = 0;
	options.HTML = 1;
	delete app;
	app = nullptr;
	EXPECT_TRUE(std::filesystem::is_regular_file(configFolder.PathOf("_LP_x-vnd.pellory-LXQE/settings")));

	options = OptionFlags();
	app = new LexiquetteApp(kAppSignature);
	ASSERT_EQ(app->InitStatus(), 0);
	EXPECT_EQ(options.CheckCaps, 0);
	EXPECT_EQ(options.HTML, 1);
	EXPECT_EQ(options.CheckDup, 1);
}

TEST_F(LexiquetteAppTest, AWordAddedBeforeQuittingIsInTheFileAfterwards)
{
	const std::string path = configFolder.PathOf("Test.lxqd");
	{
		BAutolock lock(DictStoreLock);
		ASSERT_EQ(DictOpenFile(path.c_str(), DICT_READ_WRITE, nullptr), DICT_OPEN_OK);
		DictInsertWord("zebrafish");
	}
	delete app;
	app = nullptr;
	BAutolock lock(DictStoreLock);
	EXPECT_FALSE(DictIsOpen()) << "the quit clean-up left the dictionary open";
	ASSERT_EQ(DictOpenFile(path.c_str(), DICT_READ_ONLY, nullptr), DICT_OPEN_OK);
	int32 pos = 0;
	EXPECT_TRUE(DictLookup("zebrafish", pos));
}

TEST_F(LexiquetteAppTest, UnknownMessageIsIgnored)
{
	app->SetRunState(4);
	checkRun.waitingForUser = 1;
	for (uint32 what : {FourCC("Xyzw"), uint32(MSG_RESET_DIALOG), uint32(MSG_TEXTPORT_ENDED)})
		Send(what);
	EXPECT_EQ(app->GetRunState(), 4);
	EXPECT_EQ(checkRun.stopRequested, 0);
	EXPECT_EQ(checkRun.waitingForUser, 1);
	EXPECT_EQ(app->Session(), nullptr);
	EXPECT_TRUE(CapturedAlerts().empty());
}

TEST_F(LexiquetteAppTest, StopAndTextportAbortWithoutSessionOnlyRequestAStop)
{
	for (uint32 what : {uint32(MSG_STOP), uint32(MSG_TEXTPORT_ABORT)}) {
		SCOPED_TRACE(what);
		ResetCheckRunFlags();
		app->SetRunState(5);
		checkRun.waitingForUser = 1;
		Send(what);
		EXPECT_EQ(checkRun.stopRequested, 1);
		EXPECT_EQ(checkRun.waitingForUser, 0);
		EXPECT_EQ(app->GetRunState(), 5);
		EXPECT_EQ(app->Session(), nullptr);
	}
	EXPECT_TRUE(CapturedAlerts().empty());
}

TEST_F(LexiquetteAppTest, BatchWithoutTargetIsRefused)
{
	app->SetRunState(0);
	BMessage batch(MSG_TEXTPORT_BATCH);
	batch.AddInt32("Index", 1);
	app->MessageReceived(&batch);
	EXPECT_EQ(CapturedAlerts(), std::vector<std::string>{"Unable to initiate Textport session"});
	EXPECT_EQ(app->GetRunState(), 0);
	EXPECT_EQ(app->Session(), nullptr);
	EXPECT_NE(checkRun.source, SOURCE_TEXTPORT);
}

TEST_F(LexiquetteAppTest, RefsWithSeveralFilesCheckOnlyTheFirst)
{
	TempFolder folder("lxq-refs");
	std::vector<std::string> paths = {folder.PathOf("first.txt"), folder.PathOf("second.txt")};
	BMessage refs(B_REFS_RECEIVED);
	for (const std::string& path : paths) {
		FILE* file = fopen(path.c_str(), "w");
		ASSERT_NE(file, nullptr);
		fputs("Some text.\n", file);
		fclose(file);
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		refs.AddRef("refs", &ref);
	}

	app->RefsReceived(&refs);
	ASSERT_NE(app->GetDocumentPath(), nullptr);
	EXPECT_EQ(std::string(app->GetDocumentPath()), paths[0]);
	EXPECT_EQ(checkRun.source, SOURCE_FILE);
	EXPECT_EQ(app->GetRunState(), 1);
	EXPECT_GT(fileHandle, 0);

	// The run goes through to its end, every problem skipped, and closes
	// the file.
	const problem_show_hook previousHook = SetProblemShowHook([](const ProblemDecision&) {
		checkRun.chosenReplacement = nullptr;
		checkRun.waitingForUser = 0;
	});
	for (int i = 0; i < 20 && !(i > 0 && app->GetRunState() == 0); i++)
		app->Pulse();
	SetProblemShowHook(previousHook);
	EXPECT_EQ(app->GetRunState(), 0);
	EXPECT_EQ(fileHandle, 0);
	EXPECT_TRUE(CapturedAlerts().empty());
}

TEST_F(LexiquetteAppTest, MissingFileIsReportedAndStartsNoCheck)
{
	app->SetRunState(0);
	entry_ref ref;
	std::string path = testing::TempDir() + "lxq-no-such-file.txt";
	ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
	BMessage refs(B_REFS_RECEIVED);
	refs.AddRef("refs", &ref);
	app->RefsReceived(&refs);
	EXPECT_EQ(CapturedAlerts(), std::vector<std::string>{"Disk error. Can't open the file. 0x80006003"});
	EXPECT_EQ(app->GetRunState(), 0);
	EXPECT_EQ(fileHandle, 0);
}

// Ends the application's loop once the check run is back at rest. Runs on the
// application's thread, before each pulse is handled, so it sees the run
// between its steps.
std::atomic<bool> sCheckFinished{false};

filter_result QuitWhenTheCheckIsDone(BMessage*, BHandler**, BMessageFilter*)
{
	LexiquetteApp* app = GetLexiquetteApp();
	if (!sCheckFinished && app != nullptr && checkRun.clipboardCheckRequested == 0 && app->GetRunState() == 0) {
		sCheckFinished = true;
		app->PostMessage(B_QUIT_REQUESTED);
	}
	return B_DISPATCH_MESSAGE;
}

TEST_F(LexiquetteAppTest, RunsAClipboardCheckAndQuits)
{
	// The loop starts (ReadyToRun makes the dialog), the pulses run the
	// clipboard check to its end, and a quit request ends Run.
	sCheckFinished = false;
	checkRun.runFinishedOnce = 0;
	app->AddCommonFilter(new BMessageFilter(B_PULSE, QuitWhenTheCheckIsDone));
	app->RequestClipboardCheck();
	EXPECT_TRUE(RunsWithinBound(app)) << "Run did not return within 10 seconds";
	EXPECT_TRUE(sCheckFinished) << "the clipboard check did not finish";
	EXPECT_EQ(app->GetRunState(), 0);
	EXPECT_EQ(app->DialogWindow(), nullptr);
	EXPECT_EQ(checkRun.runFinishedOnce, 1);
}

TEST_F(LexiquetteAppTest, QuitRequestBeforeRunEndsTheLoop)
{
	app->PostMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(RunsWithinBound(app)) << "the quit request did not end the loop";
	EXPECT_EQ(app->DialogWindow(), nullptr);
}

} // namespace
