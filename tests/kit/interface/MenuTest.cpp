// Menus on the offscreen display, driven through the test driver as a
// person would: clicks on titles and items, drags, the keyboard, shortcuts
// and a menu field.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/MenuTracker.h"
#include "kit/interface/PopUpMenu.h"
#include "kit/support/Autolock.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

enum : uint32 {
	kMsgCheckClipboard = 2000,
	kMsgCheckFile = 7,
	kMsgQuitItem = 8,
	kMsgRecentOne = 20,
	kMsgRecentTwo = 21,
	kMsgCopy = 30,
	kMsgPaste = 31,
	kMsgField = 40,
};

// Keeps, in order, "begin", "end" and the codes of the messages that reach
// the window or its handler, as text. Its MenusBeginning enables "Check
// Clipboard" only while `clipboardHasText` is set, as the program does.
class MenuTestWindow : public BWindow {
public:
	MenuTestWindow() : BWindow(BRect(100, 100, 499, 299), "Menus", B_TITLED_WINDOW, 0) {}

	void MenusBeginning() override
	{
		Log("begin");
		if (BMenuItem* item = KeyMenuBar()->FindItem(kMsgCheckClipboard))
			item->SetEnabled(clipboardHasText);
	}
	void MenusEnded() override { Log("end"); }
	void MessageReceived(BMessage* message) override
	{
		if (message->what < 10000) {
			int32 index = -1;
			message->FindInt32("index", &index);
			Log(std::to_string(message->what) + "@" + std::to_string(index));
		}
		BWindow::MessageReceived(message);
	}

	void Log(const std::string& entry)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fLog.push_back(entry);
	}
	std::vector<std::string> TakeLog()
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<std::string> log;
		log.swap(fLog);
		return log;
	}

	std::atomic<bool> clipboardHasText{true};

private:
	std::mutex fLock;
	std::vector<std::string> fLog;
};

// A handler that logs into the window's log, to show item targets.
class RecentHandler : public BHandler {
public:
	explicit RecentHandler(MenuTestWindow* window) : BHandler("Recent"), fWindow(window) {}
	void MessageReceived(BMessage* message) override { fWindow->Log("handler " + std::to_string(message->what)); }

private:
	MenuTestWindow* fWindow;
};

class MenuTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fWindow = new MenuTestWindow();
		BMenuBar* bar = new BMenuBar(BRect(0, 0, 399, 10), "MenuBar");
		BMenu* file = new BMenu("File");
		file->AddItem(new BMenuItem("Check Clipboard", new BMessage(kMsgCheckClipboard)));
		file->AddItem(new BMenuItem("Check Text File...", new BMessage(kMsgCheckFile)));
		file->AddSeparatorItem();
		BMenu* recent = new BMenu("Recent");
		recent->AddItem(new BMenuItem("One", new BMessage(kMsgRecentOne)));
		recent->AddItem(new BMenuItem("Two", new BMessage(kMsgRecentTwo)));
		file->AddItem(recent);
		BMenuItem* disabled = new BMenuItem("Disabled", new BMessage(kMsgQuitItem));
		disabled->SetEnabled(false);
		file->AddItem(disabled);
		file->AddItem(new BMenuItem("Quit", new BMessage(kMsgQuitItem)));
		bar->AddItem(file);
		BMenu* edit = new BMenu("Edit");
		edit->AddItem(new BMenuItem("Copy", new BMessage(kMsgCopy), 'C'));
		BMenuItem* paste = new BMenuItem("Paste", new BMessage(kMsgPaste), 'V');
		paste->SetEnabled(false);
		edit->AddItem(paste);
		bar->AddItem(edit);
		fWindow->AddChild(bar);
		RecentHandler* handler = new RecentHandler(fWindow);
		fWindow->AddHandler(handler);
		recent->SetTargetForItems(handler);

		BPopUpMenu* popup = new BPopUpMenu("Choice");
		for (const char* label : {"Alpha", "Beta", "Gamma"})
			popup->AddItem(new BMenuItem(label, new BMessage(kMsgField)));
		popup->ItemAt(1)->SetMarked(true);
		fWindow->AddChild(new BMenuField(BRect(20, 100, 220, 120), "Field", "Choice:", popup));
		ShowAndWait(fDriver, fWindow);
	}

	void TearDown() override { CloseWindow(fWindow); }

	BPoint TitlePoint(const char* title)
	{
		BAutolock lock(fWindow);
		BMenuBar* bar = fWindow->KeyMenuBar();
		BRect frame = bar->ConvertToWindow(bar->FindItem(title)->Frame());
		return BPoint(int32(frame.left + 5), int32(frame.top + 5));
	}

	TestDriver fDriver;
	MenuTestWindow* fWindow = nullptr;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(MenuTest, ChosenItemReachesItsTargetAfterMenusBeginning)
{
	// The window's own item, then one of a submenu with a handler as target.
	ASSERT_TRUE(fDriver.ChooseMenuItem(fWindow, {"File", "Check Clipboard"}));
	ASSERT_TRUE(fDriver.Sync(fWindow));
	EXPECT_EQ(fWindow->TakeLog(), (Log{"begin", "end", "2000@0"}));
	ASSERT_TRUE(fDriver.ChooseMenuItem(fWindow, {"File", "Recent", "Two"}));
	ASSERT_TRUE(fDriver.Sync(fWindow));
	EXPECT_EQ(fWindow->TakeLog(), (Log{"begin", "end", "handler 21"}));
}

TEST_F(MenuTest, ItemsDisabledNowOrByMenusBeginningCannotBeChosen)
{
	const struct {
		const char* label;
		bool clipboardHasText;
	} cases[] = {
		{"Disabled", true},
		{"Check Clipboard", false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.label);
		fWindow->clipboardHasText = c.clipboardHasText;
		EXPECT_FALSE(fDriver.ChooseMenuItem(fWindow, {"File", c.label}));
		ASSERT_TRUE(fDriver.Sync(fWindow));
		EXPECT_EQ(fWindow->TakeLog(), (Log{"begin", "end"}));
		EXPECT_EQ(fDriver.CountOpenMenus(fWindow), 0);
	}
}

TEST_F(MenuTest, ClickOutsideClosesWithoutChoosing)
{
	ASSERT_TRUE(fDriver.Click(fWindow, TitlePoint("File")));
	EXPECT_EQ(fDriver.CountOpenMenus(fWindow), 1);
	// A second title takes over while the menus are open.
	ASSERT_TRUE(fDriver.MoveTo(fWindow, TitlePoint("Edit")));
	EXPECT_EQ(fDriver.CountOpenMenus(fWindow), 1);
	EXPECT_EQ(fDriver.SelectedMenuItem(fWindow), "");
	ASSERT_TRUE(fDriver.Click(fWindow, BPoint(390, 190)));
	EXPECT_EQ(fDriver.CountOpenMenus(fWindow), 0);
	ASSERT_TRUE(fDriver.Sync(fWindow));
	EXPECT_EQ(fWindow->TakeLog(), (Log{"begin", "end"}));
}

TEST_F(MenuTest, PressDragAndReleaseChoosesTheItemUnderThePointer)
{
	ASSERT_TRUE(fDriver.Press(fWindow, TitlePoint("File")));
	ASSERT_EQ(fDriver.CountOpenMenus(fWindow), 1);
	// "Check Text File..." is the second item: 19 pixels a row below the bar.
	BPoint second;
	{
		BAutolock lock(fWindow);
		MenuTracker* tracker = fWindow->ActiveMenuTracker();
		ASSERT_NE(tracker, nullptr);
		BMenu* menu = tracker->OpenMenus().back();
		BRect frame = menu->ItemAt(1)->Frame().OffsetByCopy(tracker->OpenMenuFrame(menu).LeftTop());
		second = BPoint(frame.left + 10, frame.top + 3) - fWindow->Frame().LeftTop();
	}
	ASSERT_TRUE(fDriver.MoveTo(fWindow, second));
	EXPECT_EQ(fDriver.SelectedMenuItem(fWindow), "Check Text File...");
	ASSERT_TRUE(fDriver.Release(fWindow, second));
	ASSERT_TRUE(fDriver.Sync(fWindow));
	EXPECT_EQ(fDriver.CountOpenMenus(fWindow), 0);
	EXPECT_EQ(fWindow->TakeLog(), (Log{"begin", "end", "7@1"}));
}

TEST_F(MenuTest, KeyboardOpensNavigatesAndChooses)
{
	// F10 opens the first menu at its first item; Down skips the separator
	// and the disabled item; Escape closes without choosing.
	ASSERT_TRUE(fDriver.FunctionKey(fWindow, 10));
	ASSERT_EQ(fDriver.CountOpenMenus(fWindow), 1);
	EXPECT_EQ(fDriver.SelectedMenuItem(fWindow), "Check Clipboard");
	const struct {
		char key;
		const char* selected;
		int32 open;
	} steps[] = {
		{B_DOWN_ARROW, "Check Text File...", 1},
		{B_DOWN_ARROW, "Recent", 1},
		{B_RIGHT_ARROW, "One", 2},
		{B_ESCAPE, "Recent", 1},
		{B_DOWN_ARROW, "Quit", 1},
		{B_DOWN_ARROW, "Check Clipboard", 1},
		{B_UP_ARROW, "Quit", 1},
		{B_RIGHT_ARROW, "Copy", 1}, // the next menu of the bar
		{B_LEFT_ARROW, "Check Clipboard", 1},
		{B_ESCAPE, "", 0},
	};
	for (const auto& step : steps) {
		SCOPED_TRACE(step.selected);
		ASSERT_TRUE(fDriver.Key(fWindow, step.key));
		EXPECT_EQ(fDriver.CountOpenMenus(fWindow), step.open);
		EXPECT_EQ(fDriver.SelectedMenuItem(fWindow), step.selected);
	}
	EXPECT_EQ(fWindow->TakeLog(), (Log{"begin", "end"}));

	ASSERT_TRUE(fDriver.FunctionKey(fWindow, 10));
	ASSERT_TRUE(fDriver.Key(fWindow, B_DOWN_ARROW));
	ASSERT_TRUE(fDriver.Key(fWindow, B_ENTER));
	ASSERT_TRUE(fDriver.Sync(fWindow));
	EXPECT_EQ(fDriver.CountOpenMenus(fWindow), 0);
	EXPECT_EQ(fWindow->TakeLog(), (Log{"begin", "end", "7@1"}));
}

TEST_F(MenuTest, AltPressedAndReleasedAloneOpensTheMenus)
{
	auto modifiers = [&](uint32 now, uint32 old) {
		BMessage message(B_MODIFIERS_CHANGED);
		message.AddInt32("modifiers", int32(now));
		message.AddInt32("be:old_modifiers", int32(old));
		BMessenger(fWindow).SendMessage(&message);
		return fDriver.Sync(fWindow);
	};
	constexpr uint32 kAlt = B_COMMAND_KEY | B_OPTION_KEY;
	// Alt with a key in between is a combination, not a way into the menus.
	ASSERT_TRUE(modifiers(kAlt, 0));
	ASSERT_TRUE(fDriver.Key(fWindow, 'x', kAlt));
	ASSERT_TRUE(modifiers(0, kAlt));
	EXPECT_EQ(fDriver.CountOpenMenus(fWindow), 0);
	ASSERT_TRUE(modifiers(kAlt, 0));
	ASSERT_TRUE(modifiers(0, kAlt));
	EXPECT_EQ(fDriver.CountOpenMenus(fWindow), 1);
	EXPECT_EQ(fDriver.SelectedMenuItem(fWindow), "Check Clipboard");
	ASSERT_TRUE(fDriver.Key(fWindow, B_ESCAPE));
	EXPECT_EQ(fDriver.CountOpenMenus(fWindow), 0);
}

TEST_F(MenuTest, ItemShortcutsWorkWithCtrlAndAltUnlessDisabled)
{
	const struct {
		char key;
		uint32 modifiers;
		Log log;
	} cases[] = {
		{'c', B_COMMAND_KEY | B_CONTROL_KEY, {"begin", "end", "30@0"}},
		{'c', B_COMMAND_KEY | B_OPTION_KEY, {"begin", "end", "30@0"}},
		{'c', B_COMMAND_KEY | B_CONTROL_KEY | B_SHIFT_KEY, {}}, // Shift was not asked for
		{'v', B_COMMAND_KEY | B_CONTROL_KEY, {"begin", "end"}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(std::string(1, c.key) + " " + std::to_string(c.modifiers));
		ASSERT_TRUE(fDriver.Key(fWindow, c.key, c.modifiers));
		ASSERT_TRUE(fDriver.Sync(fWindow));
		EXPECT_EQ(fWindow->TakeLog(), c.log);
	}
}

TEST_F(MenuTest, MenuFieldShowsAndSetsTheMarkedItem)
{
	BMenuField* field = dynamic_cast<BMenuField*>(fDriver.FindView(fWindow, "Field"));
	ASSERT_NE(field, nullptr);
	auto shown = [&] {
		BAutolock lock(fWindow);
		return std::string(field->MenuBar()->ItemAt(0)->Label());
	};
	EXPECT_EQ(shown(), "Beta");
	ASSERT_TRUE(fDriver.ChooseMenuFieldItem(fWindow, "Field", "Gamma"));
	ASSERT_TRUE(fDriver.Sync(fWindow));
	EXPECT_EQ(shown(), "Gamma");
	{
		BAutolock lock(fWindow);
		BMenuItem* marked = field->Menu()->FindMarked();
		ASSERT_NE(marked, nullptr);
		EXPECT_STREQ(marked->Label(), "Gamma");
		EXPECT_FALSE(field->Menu()->ItemAt(1)->IsMarked());
	}
	EXPECT_EQ(fWindow->TakeLog(), (Log{"begin", "end", "40@2"}));
	EXPECT_FALSE(fDriver.ChooseMenuFieldItem(fWindow, "Field", "Delta"));
	EXPECT_EQ(shown(), "Gamma");
}
