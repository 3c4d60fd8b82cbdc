// The spelling dialog with the whole program behind it, on the offscreen
// display: the application runs its loop on a thread of its own, a small
// dictionary is the only one, and the test clicks and types as a person
// would, from the clipboard to the text written back.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/LexiquetteApp.h"
#include "app/MessageCodes.h"
#include "app/TerminationWatch.h"
#include "checking/CheckRun.h"
#include "checking/OptionFlags.h"
#include "dialog/AskUserWindow.h"
#include "dialog/DialogMessages.h"
#include "dialog/DictList.h"
#include "dialog/WordFields.h"
#include "dialog/guesslistB/GuessListView.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictStore.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Clipboard.h"
#include "kit/app/Message.h"
#include "kit/app/ProgramAlert.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Control.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/Window.h"
#include "kit/support/Autolock.h"
#include "kit/testing/TestDriver.h"
#include "tests/kit/interface/InterfaceTestSupport.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDictionary.h"
#include "tests/textport/ScriptedTextClient.h"

namespace {

const std::vector<std::string> kWords = {"a", "an", "and", "apple", "cr\x8Fme", "brown", "cat", "dog", "end", "fur", "is",
	"lazy", "mat", "ok", "on", "or", "rest", "sat", "the", "then", "with"};

void PutOnClipboard(const std::string& text)
{
	BClipboard clipboard("system");
	ASSERT_TRUE(clipboard.Lock());
	clipboard.Clear();
	if (!text.empty())
		clipboard.Data()->AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size()), false);
	ASSERT_EQ(clipboard.Commit(), B_OK);
	clipboard.Unlock();
}

std::string ClipboardText()
{
	BClipboard clipboard("system");
	if (!clipboard.Lock())
		return "";
	const void* data = nullptr;
	ssize_t size = 0;
	std::string text;
	if (clipboard.Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK)
		text.assign(static_cast<const char*>(data), size_t(size));
	clipboard.Unlock();
	return text;
}

bool InDictionary(const char* word)
{
	BAutolock lock(DictStoreLock);
	int32 pos = 0;
	return DictLookup(word, pos);
}

class SpellingDialogTest : public ProgramFixture {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(TestDriver::IsOffscreen());
		ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
		ASSERT_TRUE(BuildProgramDictionary(kWords));
		checkRun.runFinishedOnce = 0;
		PutOnClipboard("");
		StartProgram();
		window = dynamic_cast<AskUserWindow*>(driver.WaitForWindow("Lexiquette"));
		ASSERT_NE(window, nullptr) << "the spelling dialog did not appear";
		ASSERT_TRUE(driver.Sync(window));
	}

	BView* View(const char* name) { return driver.FindView(window, name); }
	std::string Text(const char* name) { return driver.ViewText(View(name)); }

	void StartClipboardCheck(const std::string& text)
	{
		PutOnClipboard(text);
		ASSERT_TRUE(driver.ChooseMenuItem(window, {"File", "Check Clipboard"}));
	}

	// Waits until the run shows its next problem and the dialog has drawn
	// it; false when the run ended first or the bound was reached.
	bool NextProblem()
	{
		LexiquetteApp* app = GetLexiquetteApp();
		bool shown = driver.WaitFor([app] {
			return (app->GetRunState() == 5 && checkRun.waitingForUser != 0)
				|| (app->GetRunState() == 0 && checkRun.clipboardCheckRequested == 0);
		});
		return shown && app->GetRunState() == 5 && driver.Sync(window);
	}

	void ExpectProblem(const std::string& question, const std::string& kind = "Spelling error")
	{
		ASSERT_TRUE(NextProblem()) << "no problem shown, expected " << question;
		EXPECT_EQ(Text("ErrorText"), question);
		EXPECT_EQ(Text("ErrorType"), kind);
	}

	// The written-back clipboard, once the run has ended.
	std::string CheckedText()
	{
		LexiquetteApp* app = GetLexiquetteApp();
		EXPECT_TRUE(driver.WaitFor(
			[app] { return app->GetRunState() == 0 && checkRun.clipboardCheckRequested == 0; }))
			<< "the check did not end";
		driver.Sync(window);
		return ClipboardText();
	}

	bool ClickGuess(const char* guess, int32 clicks)
	{
		auto* list = dynamic_cast<GuessListView*>(View("GuessListView"));
		int32 index = -1;
		BRect frame;
		{
			BAutolock lock(window);
			for (int32 i = 0; i < list->CountItems(); i++) {
				if (std::string(list->GuessAt(i)) == guess)
					index = i;
			}
			if (index >= 0)
				frame = list->ConvertToWindow(list->ItemFrame(index));
		}
		if (index < 0)
			return false;
		const BPoint middle((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
		if (clicks == 2)
			driver.Click(window, middle, 1);
		return driver.Click(window, middle, clicks);
	}

	void Replace(const char* typed)
	{
		// "Replace With" has the focus, all selected, when a problem is shown.
		ASSERT_TRUE(driver.HasFocus(View("ReplaceText")));
		ASSERT_TRUE(driver.Type(window, typed));
		ASSERT_TRUE(driver.ClickView(window, "ReplaceButton"));
	}

	TestDriver driver;
	AskUserWindow* window = nullptr;
};

TEST_F(SpellingDialogTest, EveryDecisionFromTheMenuToTheWrittenBackClipboard)
{
	// Shortcuts with no problem shown do nothing.
	checkRun.waitingForUser = 1;
	ASSERT_TRUE(driver.Shortcut(window, 's'));
	ASSERT_TRUE(driver.Key(window, 'r', B_COMMAND_KEY | B_OPTION_KEY));
	EXPECT_EQ(checkRun.waitingForUser, 1);
	checkRun.waitingForUser = 0;

	// "Check Clipboard" is enabled only while the clipboard holds text.
	EXPECT_FALSE(driver.ChooseMenuItem(window, {"File", "Check Clipboard"}));

	StartClipboardCheck("Teh cat sat on a catt with brwon fur, blorf and blorf, zim or zim, "
						"qaz and qaz, wub, lazzy dog and the rest, wub.");
	ExpectProblem("Teh");
	{
		// Guesses for a word with a capital have it too.
		BAutolock lock(window);
		auto* guesses = dynamic_cast<GuessListView*>(View("GuessListView"));
		EXPECT_TRUE(guesses->ContainsGuess("The"));
		EXPECT_FALSE(guesses->ContainsGuess("the"));
	}
	// The picture of the README (scripts/screenshot.sh).
	EXPECT_EQ(driver.WritePNG(window, BuildFolderPath("spelling-dialog.png").c_str()), B_OK);
	Replace("The");

	ExpectProblem("catt");
	ASSERT_TRUE(ClickGuess("cat", 1));
	EXPECT_EQ(Text("ReplaceText"), "cat");
	ASSERT_TRUE(driver.ClickView(window, "ReplaceButton"));

	ExpectProblem("brwon");
	ASSERT_TRUE(ClickGuess("brown", 2)) << "no guess \"brown\"";

	ExpectProblem("blorf");
	ASSERT_TRUE(driver.ClickView(window, "SkipAllButton"));

	// The second "blorf" passes; "zim" is replaced throughout.
	ExpectProblem("zim");
	ASSERT_TRUE(driver.Type(window, "zip"));
	ASSERT_TRUE(driver.ClickView(window, "ReplaceAllButton"));

	ExpectProblem("qaz");
	ASSERT_TRUE(driver.IsEnabled(View("AddWordButton")));
	ASSERT_TRUE(driver.ClickView(window, "AddWordButton"));

	// The added word is not questioned again.
	ExpectProblem("wub");
	ASSERT_TRUE(driver.ClickView(window, "SkipButton"));

	ExpectProblem("lazzy");
	ASSERT_TRUE(driver.ClickView(window, "DoneButton"));

	EXPECT_EQ(CheckedText(), "The cat sat on a cat with brown fur, blorf and blorf, zip or zip, "
							 "qaz and qaz, wub, lazzy dog and the rest, wub.");
	EXPECT_TRUE(InDictionary("qaz"));
	EXPECT_FALSE(driver.IsEnabled(View("SkipButton")));
	EXPECT_EQ(Text("ErrorText"), "");

	// Delete Word: a word chosen in the dictionary view leaves the dictionary.
	ASSERT_TRUE(driver.ClickView(window, "DictButton"));
	ASSERT_TRUE(driver.Sync(window));
	BView* list = View("ListView");
	const BRect rows = driver.WindowFrameOf(list);
	ASSERT_TRUE(driver.Click(window, BPoint(rows.left + 20, rows.top + 13 + 6)));
	EXPECT_EQ(Text("ReplaceText"), "an");
	ASSERT_TRUE(driver.IsEnabled(View("DelWordButton")));
	ASSERT_TRUE(driver.ClickView(window, "DelWordButton"));
	ASSERT_TRUE(driver.Sync(window));
	EXPECT_FALSE(InDictionary("an"));
	EXPECT_TRUE(InDictionary("and"));
	EXPECT_TRUE(CapturedAlerts().empty());

	// Closing the dialog ends the program.
	window->PostMessage(B_QUIT_REQUESTED);
	ASSERT_TRUE(driver.WaitFor([] { return GetLexiquetteApp() == nullptr; })) << "the program did not end";
	appThread.join();
}

TEST_F(SpellingDialogTest, ProblemKindsLayoutsContextAndAccentedText)
{
	StartClipboardCheck("Cat sat on the the mat. ok then a apple and cr\xC3\xA8mme and qxzvw end zzq.");
	// Each kind with its text; an article problem offers its correction.
	const struct {
		const char* question;
		const char* kind;
		const char* offered;
	} kinds[] = {
		{"the the", "Repeated word", "the the"},
		{"ok", "Capitalize?", "ok"},
		{"a apple", "A before vowel", "an apple"},
	};
	for (const auto& k : kinds) {
		SCOPED_TRACE(k.question);
		ExpectProblem(k.question, k.kind);
		EXPECT_EQ(Text("ReplaceText"), k.offered);
		ASSERT_TRUE(driver.ClickView(window, std::string(k.question) == "a apple" ? "ReplaceButton" : "SkipButton"));
	}

	// An accented word, in the guesses layout, its context highlighted.
	ExpectProblem("cr\xC3\xA8mme");
	EXPECT_EQ(Text("ReplaceText"), "cr\xC3\xA8me") << "the first guess";
	EXPECT_FALSE(View("GuessScroll")->IsHidden());
	EXPECT_TRUE(View("DictView")->IsHidden());
	{
		BAutolock lock(window);
		auto* context = dynamic_cast<ContextView*>(View("ContextText"));
		int32 start = 0;
		int32 end = 0;
		context->GetSelection(&start, &end);
		EXPECT_EQ(std::string(context->Text()).substr(size_t(start), size_t(end - start)), "cr\xC3\xA8mme");
	}
	ASSERT_TRUE(driver.ClickView(window, "DictButton"));
	EXPECT_TRUE(View("GuessScroll")->IsHidden());
	EXPECT_FALSE(View("DictView")->IsHidden());
	EXPECT_EQ(Text("ReplaceText"), "cr\xC3\xA8mme");
	// Back to the guesses; a key typed while the list fills is kept.
	window->PostMessage(MSG_VIEW_GUESSES);
	ASSERT_TRUE(driver.Key(window, 'c', 0, TestDriver::kDoNotWait));
	ASSERT_TRUE(driver.Type(window, "af\xC3\xA9"));
	EXPECT_FALSE(View("GuessScroll")->IsHidden());
	EXPECT_EQ(Text("ReplaceText"), "caf\xC3\xA9");
	ASSERT_TRUE(driver.Shortcut(window, 'r'));

	// A word without guesses flips to the dictionary layout.
	ExpectProblem("qxzvw");
	EXPECT_EQ(driver.ControlValue(View("DictButton")), B_CONTROL_ON);
	EXPECT_FALSE(View("DictView")->IsHidden());
	// The dictionary view follows what is typed into "Replace With".
	ASSERT_TRUE(driver.Type(window, "ca"));
	ASSERT_TRUE(driver.Sync(window));
	{
		BAutolock lock(window);
		EXPECT_STREQ(dynamic_cast<DictList*>(View("ListView"))->WordAt(0), "cat");
	}

	// The context area goes out of view and comes back through the height;
	// a resize by the user while it is out of view becomes the full height.
	{
		BAutolock lock(window);
		window->HideContextArea();
		EXPECT_EQ(window->Bounds().Height(), CONTEXT_HIDDEN_HEIGHT);
		EXPECT_EQ(window->FullHeight(), 300);
	}
	ASSERT_TRUE(driver.Sync(window));
	BMessage resized(B_WINDOW_RESIZED);
	resized.AddFloat("width", 500);
	resized.AddFloat("height", 260);
	window->PostMessage(&resized);
	ASSERT_TRUE(driver.Sync(window));
	{
		BAutolock lock(window);
		EXPECT_FALSE(window->ContextHidden());
		EXPECT_EQ(window->FullHeight(), 260);
		window->HideContextArea();
	}
	ASSERT_TRUE(driver.ClickView(window, "SkipButton"));
	ExpectProblem("zzq");
	{
		BAutolock lock(window);
		EXPECT_FALSE(window->ContextHidden());
		EXPECT_EQ(window->Bounds().Height(), 260);
	}
	ASSERT_TRUE(driver.ClickView(window, "SkipButton"));

	EXPECT_EQ(CheckedText(), "Cat sat on the the mat. ok then an apple and caf\xC3\xA9 and qxzvw end zzq.");
}

TEST_F(SpellingDialogTest, TwoSpacesWantedIsReplacedByTheMarkAndTwoSpacesWhateverIsTyped)
{
	options.CheckPSpace = 1;
	StartClipboardCheck("The cat sat? The end.");
	ExpectProblem("? ", "Two spaces wanted after a period");
	EXPECT_EQ(Text("ReplaceText"), "?  ");
	Replace("x");
	EXPECT_EQ(CheckedText(), "The cat sat?  The end.");
}

TEST_F(SpellingDialogTest, TextFileChosenInTheOpenPanelIsCheckedAndWrittenBack)
{
	const std::string path = homeFolder.PathOf("letter.txt");
	FILE* file = fopen(path.c_str(), "w");
	ASSERT_NE(file, nullptr);
	fputs("Teh cat sat on teh mat.\n", file);
	fclose(file);

	ASSERT_TRUE(driver.ChooseMenuItem(window, {"File", "Check Text File..."}));
	BWindow* panel = driver.WaitForWindow("Open");
	ASSERT_NE(panel, nullptr) << "the open panel did not appear";
	ASSERT_TRUE(driver.Type(panel, "letter"));
	ASSERT_TRUE(driver.Key(panel, B_ENTER));
	LexiquetteApp* app = GetLexiquetteApp();
	ASSERT_TRUE(driver.WaitFor([app] { return app->GetRunState() != 0; })) << "no check of the file started";

	ExpectProblem("Teh");
	Replace("The");
	ExpectProblem("teh");
	ASSERT_TRUE(driver.ClickView(window, "SkipButton"));

	ASSERT_TRUE(driver.WaitFor([app] { return app->GetRunState() == 0; })) << "the check did not end";
	ASSERT_TRUE(driver.Sync(window));
	std::string text(64, '\0');
	file = fopen(path.c_str(), "r");
	ASSERT_NE(file, nullptr);
	text.resize(fread(text.data(), 1, text.size(), file));
	fclose(file);
	EXPECT_EQ(text, "The cat sat on teh mat.\n");
}

TEST_F(SpellingDialogTest, TextportClientShowsTheWordItselfWhileTheDialogIsShortened)
{
	auto* client = new ScriptedTextClient();
	const BMessenger text(client->AddText("teh cat sat"));
	client->Run();
	BMessage batch(MSG_TEXTPORT_BATCH);
	batch.AddInt32("Index", 0);
	batch.AddMessenger("Target", text);
	ASSERT_EQ(be_app_messenger.SendMessage(&batch, BMessenger(client)), B_OK);
	LexiquetteApp* app = GetLexiquetteApp();
	ASSERT_TRUE(driver.WaitFor([app] { return app->GetRunState() != 0; })) << "no session started";

	ExpectProblem("teh", "Capitalize?");
	{
		BAutolock lock(window);
		EXPECT_TRUE(window->ContextHidden());
		EXPECT_EQ(window->Bounds().Height(), CONTEXT_HIDDEN_HEIGHT);
	}
	bool highlighted = false;
	for (const std::string& line : client->Log())
		highlighted = highlighted || line.rfind("set BackgroundHilite", 0) == 0;
	EXPECT_TRUE(highlighted) << "the client was not asked to show the word";
	Replace("the");
	EXPECT_TRUE(client->WaitForEnd()) << "the session did not end";
	EXPECT_EQ(client->Text(0), "the cat sat");
	if (client->Lock())
		client->Quit();
}

TEST_F(SpellingDialogTest, RunPresentsProblemsWhileTheUserPagesTheDictionary)
{
	// The run presents problem after problem (holding the dictionary's lock
	// in each step) while the dialog lists the dictionary again and again
	// (holding its own lock, then the dictionary's): neither may wait for
	// the other's lock while holding its own.
	std::string text;
	std::string expected;
	for (char a = 'a'; a <= 'e'; a++) {
		for (char b = 'a'; b <= 'h'; b++) {
			const std::string word = std::string("zq") + a + b;
			text += word + " cat ";
			expected += word + " cat ";
		}
	}
	std::atomic<bool> stop{false};
	std::thread pager([&] {
		while (!stop) {
			for (const char* request : {">", ">", "<", "a", "cat"}) {
				BMessage lookup(MSG_DICT_LOOKUP);
				lookup.AddString("str", request);
				lookup.AddInt16("wild", 0);
				window->PostMessage(&lookup);
			}
			window->PostMessage(MSG_REPLACE_EDITED);
			driver.Sync(window);
		}
	});
	StartClipboardCheck(text);
	int32 shown = 0;
	while (NextProblem()) {
		shown++;
		if (!driver.ClickView(window, "SkipButton"))
			break;
	}
	stop = true;
	pager.join();
	EXPECT_EQ(shown, 40);
	EXPECT_EQ(CheckedText(), expected);
}

// The program ended from outside (the desktop session ending sends a
// signal) while a check waits in an alert: the alert ends, the program
// quits in order, and the word the user added is in the saved dictionary.
TEST_F(SpellingDialogTest, EndedWhileACheckWaitsInAnAlertTheAddedWordsAreSaved)
{
	// Real alerts, as the program shows them outside tests.
	SetAlertFunction([](const char* text) { (new BAlert("Message", text, "OK"))->Go(); });
	ASSERT_TRUE(ConnectTermination(be_app_messenger));
	const std::string tooLong(60, 'q');
	StartClipboardCheck("Teh qaz " + tooLong + " cat.");
	ExpectProblem("Teh");
	ASSERT_TRUE(driver.ClickView(window, "SkipButton"));
	ExpectProblem("qaz");
	ASSERT_TRUE(driver.ClickView(window, "AddWordButton"));
	ASSERT_TRUE(NextProblem());
	// The dialog's thread waits in the alert: no waiting for the window.
	ASSERT_TRUE(driver.ClickView(window, "AddWordButton", TestDriver::kDoNotWait));
	ASSERT_TRUE(driver.WaitForAlert());
	ASSERT_EQ(driver.AlertTexts().size(), 1u);
	EXPECT_NE(driver.AlertTexts()[0].find("is too long; shortening it."), std::string::npos);

	RequestTermination();
	const bool ended = driver.WaitFor([] { return GetLexiquetteApp() == nullptr; });
	if (!ended)
		driver.PressAlertButton(0); // let the program end before failing
	appThread.join();
	DisconnectTermination();
	BAlert::ResumeAll();
	ASSERT_TRUE(ended) << "the program did not end";

	DictClose();
	ASSERT_TRUE(OpenTestDictionary(ProgramDictionary(), DICT_READ_ONLY));
	EXPECT_TRUE(InDictionary("qaz"));
	EXPECT_TRUE(InDictionary(tooLong.substr(0, 50).c_str()));
}

} // namespace
