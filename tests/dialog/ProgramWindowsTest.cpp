// The program's smaller windows with the whole program on the offscreen
// display. Choosing the dictionary: at start-up (when no dictionary can be found, the program asks with a
// prompt panel; a file chosen there is opened, and cancelling ends the
// program with its alert) and from the Dictionaries menu (its items, the
// "Open Dictionary..." panel, a dictionary dropped on the dialog). The
// options dialog: OK stores and saves its check boxes, Cancel changes nothing.
// The Info menu: the help page opened in the browser.

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "app/AboutDialog.h"
#include "app/InfoMenu.h"
#include "app/LexiquetteApp.h"
#include "app/PromptPanel.h"
#include "app/Settings.h"
#include "app/TerminationWatch.h"
#include "checking/OptionFlags.h"
#include "checking/CheckRun.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictStore.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Clipboard.h"
#include "kit/app/Message.h"
#include "kit/interface/Menu.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuItem.h"
#include "kit/storage/Entry.h"
#include "kit/support/Autolock.h"
#include "kit/interface/Alert.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/kernel/OS.h"
#include "kit/interface/Window.h"
#include "kit/testing/TestDriver.h"
#include "prefs/Prefs.h"
#include "tests/kit/interface/InterfaceTestSupport.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDictionary.h"

namespace {

// Sees, through inotify on its folder, a file arrive by a rename (as the
// fake browser, another process, leaves its record). Made before the file
// can arrive.
class FileArrival {
public:
	// Only a move into the folder counts, so a file still being written there under another name
	// does not. fFd is declared before fWatch and is therefore set first, which the watch needs. A
	// failure of either call leaves -1 behind for Wait to find.
	FileArrival(const std::string& folder, std::string name)
		: fFd(inotify_init1(IN_CLOEXEC)), fWatch(inotify_add_watch(fFd, folder.c_str(), IN_MOVED_TO)),
		  fName(std::move(name))
	{
	}
	// Closing the inotify descriptor also removes its watch, so fWatch needs no call of its own.
	~FileArrival() { close(fFd); }
	// A copy would share the descriptor and close it a second time.
	FileArrival(const FileArrival&) = delete;
	FileArrival& operator=(const FileArrival&) = delete;

	// True once the file has arrived; false after `bound` microseconds.
	bool Wait(bigtime_t bound)
	{
		// A watch that could not be set up can report nothing: the answer is false at once,
		// without using up the bound.
		if (fFd < 0 || fWatch < 0)
			return false;
		// The end is fixed once, so that events for other names in the folder do not lengthen the
		// wait.
		const bigtime_t deadline = system_time() + bound;
		while (!fArrived) {
			const bigtime_t left = deadline - system_time();
			pollfd ready = {fFd, POLLIN, 0};
			// poll counts in milliseconds, and the 1 added keeps the last fraction from becoming
			// 0, which would make the loop spin: 400 microseconds left give 0 + 1 = 1 ms, 2500
			// give 3 ms.
			if (left <= 0 || poll(&ready, 1, int(left / 1000) + 1) != 1)
				return false;
			// The events are read in place, so the buffer needs the alignment of their struct.
			alignas(inotify_event) char buffer[4096];
			const ssize_t length = read(fFd, buffer, sizeof(buffer));
			// One read may bring several events. Each is a fixed header followed by `len` bytes of
			// name, so the step to the next differs from event to event. A failed read gives -1:
			// the loop is passed over and the outer one goes on until the deadline.
			for (ssize_t at = 0; at < length;) {
				const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
				// `len` is 0 for an event without a name. Otherwise it includes the zero bytes
				// that pad the name, and the comparison stops at the first of them.
				if (event->len > 0 && fName == event->name)
					fArrived = true;
				at += ssize_t(sizeof(inotify_event) + event->len);
			}
		}
		return true;
	}

private:
	int fFd;
	int fWatch;
	std::string fName;
	// Stays true once set, so a later Wait returns without waiting.
	bool fArrived = false;
};

// Runs the program on a thread of the test's own process, so a test can drive its windows and also
// read its globals. Files go into programFolder or homeFolder before StartProgram: with a
// dictionary in programFolder the spelling dialog comes up, with none there the prompt panel asks
// first. What the program does on its own threads is waited for, through the driver, before it is
// checked.
class ProgramWindowsTest : public ProgramFixture {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(TestDriver::IsOffscreen());
		// A fatal failure in the base class only returns from that function; the macro makes this
		// one stop as well.
		ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
	}

	// Waits twice, first for a window of that title to exist and then for it to be shown. Either
	// wait running out gives nullptr, which callers must check before using the window.
	BWindow* ShownWindow(const char* title)
	{
		BWindow* window = driver.WaitForWindow(title);
		if (window == nullptr || !driver.WaitFor([&] { return driver.IsShown(window); }))
			return nullptr;
		return window;
	}

	// The panel the program asks with, its prompt checked.
	BWindow* PromptPanel()
	{
		// The panel's window exists before its prompt is added and its folder
		// listed: it is ready once shown.
		BWindow* panel = ShownWindow("Open");
		// With no panel the prompt stays null too and the check below fails, but the test goes on:
		// the caller ends it by asserting on the returned panel.
		BView* prompt = panel != nullptr ? driver.FindView(panel, "PromptString") : nullptr;
		EXPECT_NE(prompt, nullptr);
		if (prompt != nullptr) {
			EXPECT_EQ(driver.ViewText(prompt), "Please locate and open a dictionary");
		}
		return panel;
	}

	// The Dictionaries menu's items after the separator: label, and '*' for the marked one.
	std::vector<std::string> DictionaryItems(BWindow* window)
	{
		std::vector<std::string> items;
		// Held until the return, so that the window's thread cannot change the menu while its
		// items are read.
		BAutolock lock(window);
		BMenuItem* top = window->KeyMenuBar()->FindItem("Dictionaries");
		BMenu* menu = top != nullptr ? top->Submenu() : nullptr;
		if (menu == nullptr)
			return items;
		// Item 0 opens the panel and item 1 is the separator, so the dictionaries start at 2. With
		// A.lxqd and a marked B.lxqd after them the result is {"A.lxqd", "*B.lxqd"}.
		EXPECT_STREQ(menu->ItemAt(0)->Label(), "Open Dictionary...");
		for (int32 i = 2; i < menu->CountItems(); i++)
			items.push_back(std::string(menu->ItemAt(i)->IsMarked() ? "*" : "") + menu->ItemAt(i)->Label());
		return items;
	}

	bool DictionaryIs(const std::string& path)
	{
		LexiquetteApp* app = GetLexiquetteApp();
		// The program opens dictionaries on a thread of its own, so the name is looked at
		// repeatedly. The lock is taken anew for each look and let go in between, or the program
		// could not get it to make the change.
		return driver.WaitFor([&] {
			BAutolock lock(DictStoreLock);
			return path == app->GetDictionaryName();
		});
	}

	// $BROWSER becomes a script that records its arguments whole (a
	// rename), one a line after their count, in the file whose path it gives;
	// browserStarted sees the record arrive.
	std::string InstallFakeBrowser()
	{
		// inotify reports only what happens after the watch is set, so this comes before the
		// script can run.
		browserStarted = std::make_unique<FileArrival>(homeFolder.Path(), "browser-argv");
		const std::string record = homeFolder.PathOf("browser-argv");
		const std::string browser = homeFolder.PathOf("browser");
		{
			// The inner block closes the script, which writes it out in full; a file still open
			// for writing could not be executed.
			std::ofstream script(browser);
			// printf repeats its format for each argument, so a single address A is recorded as
			// the two lines "1" and "A". The record is written as .tmp and renamed by mv only if
			// that succeeded, so a reader never meets half of it.
			script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record << ".tmp' && mv '" << record
				   << ".tmp' '" << record << "'\n";
		}
		EXPECT_EQ(chmod(browser.c_str(), 0755), 0);
		environment.Set("BROWSER", browser);
		return record;
	}

	TestDriver driver;
	// Null until InstallFakeBrowser is called, so only tests that call it may wait on it.
	std::unique_ptr<FileArrival> browserStarted;
};

TEST_F(ProgramWindowsTest, WithoutDictionariesTheFileChosenInThePromptPanelIsOpened)
{
	// Both files lie in homeFolder, where the start-up does not find them, so the panel has to
	// ask. The second one shows that the typed name decides which is opened.
	const std::string mine = homeFolder.PathOf("Mine.lxqd");
	ASSERT_TRUE(BuildTestDictionary(mine, {"apple", "pear"}));
	ASSERT_TRUE(BuildTestDictionary(homeFolder.PathOf("Other.lxqd"), {"plum"}));
	StartProgram();
	BWindow* panel = PromptPanel();
	ASSERT_NE(panel, nullptr) << "the program did not ask for a dictionary";
	ASSERT_TRUE(driver.Type(panel, "Mine"));
	ASSERT_TRUE(driver.Key(panel, B_ENTER, 0, TestDriver::kDoNotWait)); // the panel goes with its answer
	ASSERT_NE(ShownWindow("Lexiquette"), nullptr) << "the spelling dialog did not appear";
	EXPECT_EQ(GetLexiquetteApp()->GetDictionaryName(), mine);
	EXPECT_TRUE(CapturedAlerts().empty());
}

TEST_F(ProgramWindowsTest, CancellingThePromptPanelEndsTheProgramWithItsAlert)
{
	StartProgram();
	BWindow* panel = PromptPanel();
	ASSERT_NE(panel, nullptr) << "the program did not ask for a dictionary";
	ASSERT_TRUE(driver.Key(panel, B_ESCAPE, 0, TestDriver::kDoNotWait));
	// Joined before the alerts are read, so the program can add no more of them.
	appThread.join(); // the program ends by itself
	ASSERT_FALSE(CapturedAlerts().empty());
	EXPECT_EQ(CapturedAlerts().back(), "Run Lexiquette when Dictionary is available. ");
	EXPECT_FALSE(DictIsOpen());
}

// Ended from outside (a signal) while it asks for a dictionary: the panel is
// cancelled, the program ends in order and its settings are saved.
TEST_F(ProgramWindowsTest, EndedWhileThePromptPanelAsksThePanelIsCancelledAndTheSettingsSaved)
{
	StartProgram();
	BWindow* panel = PromptPanel();
	ASSERT_NE(panel, nullptr) << "the program did not ask for a dictionary";
	// The request is made by a direct call and no real signal is sent, so the test process itself
	// is not at risk of being ended.
	ASSERT_TRUE(ConnectTermination(be_app_messenger));
	RequestTermination();
	// The result is kept and asserted only after the clean-up below. An assertion here would
	// return with the program's thread still running and the termination still connected.
	const bool ended = driver.WaitFor([] { return GetLexiquetteApp() == nullptr; });
	if (!ended)
		driver.Key(panel, B_ESCAPE, 0, TestDriver::kDoNotWait); // let the program end before failing
	appThread.join();
	DisconnectTermination();
	BAlert::ResumeAll();
	ResumeModalFilePanels();
	ASSERT_TRUE(ended) << "the panel held the end up";
	struct stat st;
	// This shows that the file exists, not what is in it.
	EXPECT_EQ(stat(homeFolder.PathOf("config/_LP_x-vnd.pellory-LXQE/settings").c_str(), &st), 0)
		<< "the settings were not saved";
	EXPECT_FALSE(DictIsOpen());
}

TEST_F(ProgramWindowsTest, DictionaryOfNoLanguageFirstGivesTwoAlertsThenTheNextIsOpened)
{
	// The unusable file is named A so that it is tried before B.
	const std::string bad = programFolder.PathOf("A.lxqd");
	ASSERT_TRUE(BuildTestDictionary(bad, {"apple"}));
	ASSERT_TRUE(BuildTestDictionary(programFolder.PathOf("B.lxqd"), {"banana"}));
	{
		// Language 0 in the header.
		const int fd = open(bad.c_str(), O_RDWR);
		ASSERT_GE(fd, 0);
		const uint8 zero[2] = {0, 0};
		// Overwrites two bytes at offset 4 and leaves the rest of the file and its size alone.
		EXPECT_EQ(pwrite(fd, zero, 2, 4), 2);
		close(fd);
	}
	StartProgram();
	BWindow* window = ShownWindow("Lexiquette");
	ASSERT_NE(window, nullptr) << "the spelling dialog did not appear";
	EXPECT_TRUE(DictionaryIs(programFolder.PathOf("B.lxqd")));
	// The whole list is compared, so the order counts and a third alert would fail the test.
	EXPECT_EQ(CapturedAlerts(),
		(std::vector<std::string>{"The Dictionary is incompatible with Lexiquette", "Not a valid dictionary."}));
	ASSERT_TRUE(driver.Sync(window));
	// The refused file is still listed; only the mark shows which one is open.
	EXPECT_EQ(DictionaryItems(window), (std::vector<std::string>{"A.lxqd", "*B.lxqd"}));
}

TEST_F(ProgramWindowsTest, ReadOnlyBundledDictionaryIsCopiedForTheUserAndAWordAddedGoesToTheCopy)
{
	const std::string bundled = programFolder.PathOf("English.lxqd");
	// Holds every word of the text checked below except "qaz", so that is the one word presented.
	ASSERT_TRUE(BuildTestDictionary(bundled, {"a", "cat", "sat", "the"}));
	ASSERT_EQ(chmod(bundled.c_str(), 0444), 0);
	struct stat before;
	// Taken before the program starts, to compare size and modification time after it has ended.
	ASSERT_EQ(stat(bundled.c_str(), &before), 0);
	const std::string copy = homeFolder.PathOf("data/lexiquette/dictionaries/English.lxqd");
	{
		BClipboard clipboard("system");
		ASSERT_TRUE(clipboard.Lock());
		clipboard.Clear();
		const std::string text = "The cat sat qaz.";
		clipboard.Data()->AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size()), false);
		// What was added reaches the system clipboard only with Commit, which must come before
		// Unlock.
		ASSERT_EQ(clipboard.Commit(), B_OK);
		clipboard.Unlock();
	}
	// A global that outlives one test in this process, so it is cleared before the program starts.
	checkRun.runFinishedOnce = 0;
	StartProgram();
	BWindow* window = ShownWindow("Lexiquette");
	ASSERT_NE(window, nullptr) << "the spelling dialog did not appear";
	EXPECT_TRUE(DictionaryIs(copy));

	LexiquetteApp* app = GetLexiquetteApp();
	ASSERT_TRUE(driver.ChooseMenuItem(window, {"File", "Check Clipboard"}));
	// Both are needed: the run must have reached this state and also be waiting for the user's
	// answer.
	ASSERT_TRUE(driver.WaitFor([app] { return app->GetRunState() == 5 && checkRun.waitingForUser != 0; }))
		<< "the unknown word was not presented";
	ASSERT_TRUE(driver.Sync(window));
	EXPECT_EQ(driver.ViewText(driver.FindView(window, "ErrorText")), "qaz");
	ASSERT_TRUE(driver.ClickView(window, "AddWordButton"));
	ASSERT_TRUE(driver.WaitFor([app] { return app->GetRunState() == 0 && checkRun.clipboardCheckRequested == 0; }))
		<< "the check did not end";
	// The program must have ended before its files are examined, and before the test opens them
	// through the same dictionary store.
	QuitProgram();
	// The message is built only when the check fails, that is when the list is not empty, so
	// front() is never called on an empty one.
	EXPECT_TRUE(CapturedAlerts().empty()) << CapturedAlerts().front();

	// The word is in the copy; the bundled file is as it was.
	struct stat after;
	ASSERT_EQ(stat(bundled.c_str(), &after), 0);
	EXPECT_EQ(after.st_size, before.st_size);
	EXPECT_EQ(after.st_mtime, before.st_mtime);
	// "qaz" is expected in the copy and not in the bundled file. "cat" is expected in both, which
	// shows that a failed lookup of "qaz" is not just a dictionary that cannot be read.
	for (const auto& [path, has] : {std::pair{copy, true}, std::pair{bundled, false}}) {
		SCOPED_TRACE(path);
		ASSERT_TRUE(OpenTestDictionary(path, DICT_READ_ONLY));
		BAutolock lock(DictStoreLock);
		int32 position = 0;
		EXPECT_EQ(DictLookup("qaz", position), has);
		EXPECT_TRUE(DictLookup("cat", position));
		// Closed on each round, so the next file is not opened over this one.
		DictClose();
	}
}

TEST_F(ProgramWindowsTest, MenuListsTheFoldersMarksTheOpenOneAndOpensAFileFromElsewhere)
{
	// Made in the order B, A, so the A, B expected in the menu cannot come from the order of
	// creation.
	ASSERT_TRUE(BuildTestDictionary(programFolder.PathOf("B.lxqd"), {"banana"}));
	ASSERT_TRUE(BuildTestDictionary(programFolder.PathOf("A.lxqd"), {"apple"}));
	const std::string elsewhere = homeFolder.PathOf("Mine.lxqd");
	ASSERT_TRUE(BuildTestDictionary(elsewhere, {"pear"}));
	StartProgram();
	BWindow* window = ShownWindow("Lexiquette");
	ASSERT_NE(window, nullptr) << "the spelling dialog did not appear";
	ASSERT_TRUE(driver.Sync(window));
	EXPECT_TRUE(DictionaryIs(programFolder.PathOf("A.lxqd")));
	EXPECT_EQ(DictionaryItems(window), (std::vector<std::string>{"*A.lxqd", "B.lxqd"}));

	ASSERT_TRUE(driver.ChooseMenuItem(window, {"Dictionaries", "Open Dictionary..."}));
	BWindow* panel = ShownWindow("Open Dictionary");
	ASSERT_NE(panel, nullptr) << "the Open Dictionary panel did not appear";
	BView* prompt = driver.FindView(panel, "PromptString");
	ASSERT_NE(prompt, nullptr);
	EXPECT_EQ(driver.ViewText(prompt), "Please locate and open a dictionary");
	ASSERT_TRUE(driver.Type(panel, "Mine"));
	ASSERT_TRUE(driver.Key(panel, B_ENTER));
	EXPECT_TRUE(DictionaryIs(elsewhere));
	ASSERT_TRUE(driver.Sync(window));
	EXPECT_EQ(DictionaryItems(window), (std::vector<std::string>{"A.lxqd", "B.lxqd", "*Mine.lxqd"}));

	ASSERT_TRUE(driver.ChooseMenuItem(window, {"Dictionaries", "B.lxqd"}));
	EXPECT_TRUE(DictionaryIs(programFolder.PathOf("B.lxqd")));
	ASSERT_TRUE(driver.Sync(window));
	// A file opened from elsewhere keeps its place in the list after another is chosen; only the
	// mark moves.
	EXPECT_EQ(DictionaryItems(window), (std::vector<std::string>{"A.lxqd", "*B.lxqd", "Mine.lxqd"}));
	EXPECT_TRUE(CapturedAlerts().empty());
}

TEST_F(ProgramWindowsTest, DictionaryDroppedOnTheDialogIsOpenedAndOtherFilesAreNot)
{
	ASSERT_TRUE(BuildTestDictionary(programFolder.PathOf("A.lxqd"), {"apple"}));
	const std::string dropped = homeFolder.PathOf("Dropped.lxqd");
	ASSERT_TRUE(BuildTestDictionary(dropped, {"pear"}));
	const std::string text = homeFolder.PathOf("Notes.lxqd"); // a dictionary's name, not its contents
	FILE* file = fopen(text.c_str(), "w");
	ASSERT_NE(file, nullptr);
	fputs("not a dictionary\n", file);
	fclose(file);
	StartProgram();
	BWindow* window = ShownWindow("Lexiquette");
	ASSERT_NE(window, nullptr) << "the spelling dialog did not appear";
	ASSERT_TRUE(driver.Sync(window));

	// The false dictionary goes first. Syncing after each drop lets the window deal with one
	// before the next is sent, and the checks below show that Notes.lxqd was neither listed nor
	// answered with an alert.
	for (const std::string& path : {text, dropped}) {
		BMessage drop(B_REFS_RECEIVED);
		entry_ref ref;
		ASSERT_EQ(BEntry(path.c_str()).GetRef(&ref), B_OK);
		drop.AddRef("refs", &ref);
		ASSERT_EQ(BMessenger(window).SendMessage(&drop), B_OK);
		ASSERT_TRUE(driver.Sync(window));
	}
	EXPECT_TRUE(DictionaryIs(dropped));
	EXPECT_EQ(DictionaryItems(window), (std::vector<std::string>{"A.lxqd", "*Dropped.lxqd"}));
	EXPECT_TRUE(CapturedAlerts().empty());
}

// The settings as saved on disk, read through a handle of the test's own.
OptionFlags SavedOptions()
{
	OptionFlags flags;
	PrefApp* prefs = nullptr;
	PrefSet* set = nullptr;
	// EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void.
	EXPECT_EQ(PREFInit("x-vnd.pellory-LXQE", &prefs), B_OK);
	EXPECT_EQ(PREFLoadSet(prefs, "settings", true, &set), B_OK);
	LoadSettingsFrom(set, &flags);
	// The set goes before the handle it was loaded through; the flags were filled by then and are
	// returned by value.
	PREFDisposeSet(&set);
	PREFShutdown(prefs);
	return flags;
}

TEST_F(ProgramWindowsTest, OptionsOkStoresAndSavesTheCheckBoxesAndCancelChangesNothing)
{
	ASSERT_TRUE(BuildTestDictionary(programFolder.PathOf("A.lxqd"), {"apple"}));
	StartProgram();
	BWindow* window = ShownWindow("Lexiquette");
	ASSERT_NE(window, nullptr) << "the spelling dialog did not appear";

	ASSERT_TRUE(driver.ChooseMenuItem(window, {"File", "Preferences..."}));
	BWindow* dialog = ShownWindow("Options");
	ASSERT_NE(dialog, nullptr) << "the options dialog did not appear";
	// The values before the clicks are checked because a click only turns a box over: CapPeriod
	// goes from 1 to 0 and SpacePeriod from 0 to 1.
	EXPECT_EQ(driver.ControlValue(driver.FindView(dialog, "CapPeriod")), 1);
	EXPECT_EQ(driver.ControlValue(driver.FindView(dialog, "SpacePeriod")), 0);
	EXPECT_EQ(driver.ViewText(driver.FindView(dialog, "QuitAfter")), "Quit after a Textport spellcheck.");
	// The picture of the options dialog in docs/ (scripts/screenshot.sh).
	EXPECT_EQ(driver.WritePNG(dialog, BuildFolderPath("options-dialog.png").c_str()), B_OK);
	ASSERT_TRUE(driver.ClickView(dialog, "CapPeriod"));
	ASSERT_TRUE(driver.ClickView(dialog, "SpacePeriod"));
	ASSERT_TRUE(driver.ClickView(dialog, "QuitAfter"));
	// The dialog closes on this click, so the driver must not wait for it to answer.
	ASSERT_TRUE(driver.ClickView(dialog, "OKButton", TestDriver::kDoNotWait));
	ASSERT_TRUE(driver.WaitUntilGone("Options"));
	// The program's own options are checked first, then the file: storing and saving are separate
	// steps and either could fail alone.
	EXPECT_EQ(options.CheckPCap, 0);
	EXPECT_EQ(options.CheckPSpace, 1);
	EXPECT_EQ(options.optQuitAfterTP, 1);
	OptionFlags saved = SavedOptions();
	EXPECT_EQ(saved.CheckPCap, 0);
	EXPECT_EQ(saved.CheckPSpace, 1);
	EXPECT_EQ(saved.optQuitAfterTP, 1);
	// A box that was not clicked: saving the changed ones must leave it as it was.
	EXPECT_EQ(saved.CheckDup, 1);

	// A new opening shows what was stored; Cancel stores and saves nothing.
	ASSERT_TRUE(driver.ChooseMenuItem(window, {"File", "Preferences..."}));
	dialog = ShownWindow("Options");
	ASSERT_NE(dialog, nullptr) << "the options dialog did not appear again";
	EXPECT_EQ(driver.ControlValue(driver.FindView(dialog, "CapPeriod")), 0);
	// Turns over two boxes that stand at 0, so if Cancel stored them both would read 1 below.
	ASSERT_TRUE(driver.ClickView(dialog, "HyphTwo"));
	ASSERT_TRUE(driver.ClickView(dialog, "CapPeriod"));
	ASSERT_TRUE(driver.ClickView(dialog, "CancelButton", TestDriver::kDoNotWait));
	ASSERT_TRUE(driver.WaitUntilGone("Options"));
	EXPECT_EQ(options.CheckHyph, 0);
	EXPECT_EQ(options.CheckPCap, 0);
	saved = SavedOptions();
	EXPECT_EQ(saved.CheckHyph, 0);
	EXPECT_EQ(saved.CheckPCap, 0);
}

TEST_F(ProgramWindowsTest, HelpFromTheInfoMenuOpensTheProgramsOwnHelpPageInTheBrowser)
{
	const std::string record = InstallFakeBrowser();
	ASSERT_TRUE(BuildTestDictionary(programFolder.PathOf("A.lxqd"), {"apple"}));
	StartProgram();
	BWindow* window = ShownWindow("Lexiquette");
	ASSERT_NE(window, nullptr) << "the spelling dialog did not appear";

	ASSERT_TRUE(driver.ChooseMenuItem(window, {"Info", "Help and Technical Support"}));
	bool launched = browserStarted->Wait(driver.Timeout());
	// Done before the assertion, so that BROWSER is removed even when no browser was started.
	unsetenv("BROWSER");
	ASSERT_TRUE(launched) << "the browser was not started";
	std::ifstream in(record);
	std::stringstream argv;
	argv << in.rdbuf();
	// The leading 1 is the count of arguments: the address arrived whole, as a single one.
	EXPECT_EQ(argv.str(), "1\n" + FileAddress(programFolder.Path() + "/help.html") + "\n");
	// The space becomes %20 while the slashes stay as they are.
	EXPECT_EQ(FileAddress("/opt/My Apps/help.html"), "file:///opt/My%20Apps/help.html");
}

TEST_F(ProgramWindowsTest, AboutFromTheInfoMenuStaysUntilItsAddressIsClickedWhichOpensTheHomePage)
{
	const std::string record = InstallFakeBrowser();
	ASSERT_TRUE(BuildTestDictionary(programFolder.PathOf("A.lxqd"), {"apple"}));
	StartProgram();
	BWindow* window = ShownWindow("Lexiquette");
	ASSERT_NE(window, nullptr) << "the spelling dialog did not appear";

	ASSERT_TRUE(driver.ChooseMenuItem(window, {"Info", "About Lexiquette..."}));
	BWindow* about = ShownWindow("About Lexiquette");
	ASSERT_NE(about, nullptr) << "the About window did not appear";
	{
		// The block lets go of the window before the click, which the window's own thread has to
		// handle.
		BAutolock lock(about);
		ASSERT_NE(dynamic_cast<AboutDialog*>(about), nullptr);
		EXPECT_FALSE(dynamic_cast<AboutDialog*>(about)->splash);
	}

	ASSERT_TRUE(driver.ClickView(about, "c", TestDriver::kDoNotWait));
	// The record is read only after its arrival is seen, since the browser runs as another
	// process.
	ASSERT_TRUE(browserStarted->Wait(driver.Timeout())) << "the browser was not started";
	std::ifstream in(record);
	std::stringstream argv;
	argv << in.rdbuf();
	EXPECT_EQ(argv.str(), "1\n" + InfoPageAddress(INFO_HOME_PAGE) + "\n");
	EXPECT_TRUE(driver.WaitUntilGone("About Lexiquette"));
}

} // namespace
