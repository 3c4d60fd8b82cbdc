#include <gtest/gtest.h>

#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/interface/Screen.h"
#include "kit/support/Autolock.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

// A view that keeps the keys and clicks it gets.
class InputView : public BView {
public:
	InputView(BRect frame, const char* name, uint32 flags = B_WILL_DRAW | B_NAVIGABLE)
		: BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, flags)
	{
	}
	void MouseDown(BPoint where) override
	{
		clicks++;
		lastClick = where;
	}
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (bytes[0] == B_TAB) {
			BView::KeyDown(bytes, numBytes);
			return;
		}
		keys += std::string(bytes, size_t(numBytes));
	}

	std::atomic<int> clicks{0};
	BPoint lastClick;
	std::string keys;
};

class WindowTest : public ::testing::Test {
protected:
	void TearDown() override
	{
		for (BWindow* window : fWindows)
			CloseWindow(window);
	}

	RecordingWindow* MakeWindow(BRect frame, const char* title, window_type type = B_TITLED_WINDOW)
	{
		auto* window = new RecordingWindow(frame, title, type);
		fWindows.push_back(window);
		return window;
	}

	TestDriver fDriver;
	std::vector<BWindow*> fWindows;
};

} // namespace

TEST_F(WindowTest, ResizingModesAfterAWindowResize)
{
	RecordingWindow* window = MakeWindow(BRect(50, 50, 249, 149), "Resize");
	struct Case {
		const char* name;
		uint32 mode;
		BRect before;
		BRect after; // once the window grew by 100 by 50
	};
	const Case cases[] = {
		{"left-top", B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 49, 29), BRect(10, 10, 49, 29)},
		{"mode 0", 0, BRect(10, 40, 49, 59), BRect(10, 40, 49, 59)},
		{"mode 2", 2, BRect(60, 40, 79, 59), BRect(60, 40, 79, 59)},
		{"all sides", B_FOLLOW_ALL_SIDES, BRect(5, 5, 194, 94), BRect(5, 5, 294, 144)},
		{"right-bottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(150, 70, 189, 89), BRect(250, 120, 289, 139)},
		{"left-right top", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(0, 0, 199, 9), BRect(0, 0, 299, 9)},
		{"centred", B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(90, 40, 109, 59), BRect(140, 65, 159, 84)},
	};
	for (const Case& c : cases)
		window->AddChild(new BView(c.before, c.name, c.mode, B_WILL_DRAW));
	// A child of a stretching view follows its own parent.
	BView* stretch = window->FindView("all sides");
	stretch->AddChild(new BView(BRect(100, 10, 179, 19), "inner", B_FOLLOW_RIGHT | B_FOLLOW_TOP, 0));
	ShowAndWait(fDriver, window);

	ASSERT_TRUE(window->Lock());
	window->ResizeTo(299, 149);
	window->Unlock();
	ASSERT_TRUE(fDriver.Sync(window));
	ASSERT_TRUE(window->Lock());
	for (const Case& c : cases)
		EXPECT_EQ(window->FindView(c.name)->Frame(), c.after) << c.name;
	EXPECT_EQ(window->FindView("inner")->Frame(), BRect(200, 10, 279, 19));
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 299, 149));
	window->Unlock();
	// The program's own resize is reported once, on the window's thread.
	ASSERT_EQ(window->Resizes().size(), 1u);
	EXPECT_EQ(window->Resizes()[0], BPoint(299, 149));
}

TEST_F(WindowTest, FindsViewsAndConvertsCoordinates)
{
	RecordingWindow* window = MakeWindow(BRect(100, 200, 299, 299), "Tree");
	BView* outer = new BView(BRect(10, 20, 109, 79), "outer", 0, 0);
	BView* inner = new BView(BRect(5, 6, 24, 25), "inner", 0, 0);
	outer->AddChild(inner);
	window->AddChild(outer);
	EXPECT_EQ(window->FindView("inner"), inner);
	EXPECT_EQ(window->FindView("nothing"), nullptr);
	EXPECT_EQ(inner->Window(), window);
	EXPECT_EQ(inner->ConvertToWindow(BPoint(1, 1)), BPoint(16, 27));
	EXPECT_EQ(inner->ConvertToScreen(BPoint(0, 0)), BPoint(115, 226));
	EXPECT_EQ(inner->ConvertFromWindow(BPoint(16, 27)), BPoint(1, 1));
	EXPECT_EQ(window->FindView(BPoint(16, 27)), inner);
	EXPECT_EQ(window->FindView(BPoint(12, 22)), outer);
	inner->Hide();
	EXPECT_TRUE(inner->IsHidden());
	EXPECT_EQ(window->FindView(BPoint(16, 27)), outer);
	ASSERT_TRUE(outer->RemoveChild(inner));
	EXPECT_EQ(inner->Window(), nullptr);
	EXPECT_EQ(window->FindView("inner"), nullptr);
	delete inner;
	EXPECT_EQ(BScreen(window).Frame(), BRect(0, 0, 1023, 767));
}

TEST_F(WindowTest, ClicksReachTheViewUnderThePoint)
{
	RecordingWindow* window = MakeWindow(BRect(100, 100, 299, 199), "Clicks");
	auto* below = new InputView(BRect(10, 10, 109, 59), "below");
	auto* above = new InputView(BRect(50, 30, 149, 79), "above"); // added later: in front
	window->AddChild(below);
	window->AddChild(above);
	ShowAndWait(fDriver, window);
	ASSERT_TRUE(fDriver.Click(window, BPoint(20, 20)));
	ASSERT_TRUE(fDriver.Click(window, BPoint(60, 40)));
	EXPECT_EQ(below->clicks, 1);
	EXPECT_EQ(above->clicks, 1);
	EXPECT_EQ(above->lastClick, BPoint(10, 10));
	ASSERT_TRUE(fDriver.Click(window, BPoint(190, 90))); // only the window's own background
	EXPECT_EQ(below->clicks + above->clicks, 2);
}

TEST_F(WindowTest, TabMovesTheFocusInOrder)
{
	RecordingWindow* window = MakeWindow(BRect(100, 100, 299, 199), "Tab");
	const char* names[] = {"first", "skipped", "second", "hidden", "third"};
	for (int i = 0; i < 5; i++) {
		uint32 flags = B_WILL_DRAW | (i == 1 ? 0u : uint32(B_NAVIGABLE));
		window->AddChild(new InputView(BRect(10 + 30 * i, 10, 35 + 30 * i, 30), names[i], flags));
	}
	window->FindView("hidden")->Hide();
	ShowAndWait(fDriver, window);
	auto focusName = [&] {
		BAutolock lock(window);
		BView* focus = window->CurrentFocus();
		return std::string(focus != nullptr ? focus->Name() : "none");
	};
	const char* forward[] = {"first", "second", "third", "first"};
	for (const char* expected : forward) {
		ASSERT_TRUE(fDriver.Key(window, B_TAB));
		EXPECT_EQ(focusName(), expected);
	}
	ASSERT_TRUE(fDriver.Key(window, B_TAB, B_SHIFT_KEY));
	EXPECT_EQ(focusName(), "third");
	// Keys go to the focus view.
	ASSERT_TRUE(fDriver.Type(window, "ab"));
	EXPECT_EQ(static_cast<InputView*>(fDriver.FindView(window, "third"))->keys, "ab");
}

TEST_F(WindowTest, ShortcutReachesTheWindowWhateverHasTheFocus)
{
	RecordingWindow* window = MakeWindow(BRect(100, 100, 299, 199), "Shortcut");
	auto* field = new InputView(BRect(10, 10, 100, 30), "field");
	window->AddChild(field);
	window->AddShortcut('S', B_COMMAND_KEY, new BMessage(FourCC("skip")));
	ShowAndWait(fDriver, window);
	ASSERT_TRUE(window->Lock());
	field->MakeFocus(true);
	window->Unlock();
	ASSERT_TRUE(fDriver.Shortcut(window, 's')); // Ctrl
	ASSERT_TRUE(fDriver.Key(window, 's', B_COMMAND_KEY | B_OPTION_KEY)); // Alt
	ASSERT_TRUE(fDriver.Key(window, 's')); // plain: typed into the field
	ASSERT_TRUE(fDriver.Sync(window));
	EXPECT_EQ(window->CountOf(FourCC("skip")), 2);
	EXPECT_EQ(field->keys, "s");
}

TEST_F(WindowTest, ModalWindowBlocksClicksInAnotherWindow)
{
	RecordingWindow* main = MakeWindow(BRect(100, 100, 299, 199), "Main");
	main->AddChild(new BButton(BRect(10, 10, 89, 29), "button", "Press", new BMessage(FourCC("prss"))));
	ShowAndWait(fDriver, main);
	RecordingWindow* modal = MakeWindow(BRect(150, 150, 249, 199), "Modal", B_MODAL_WINDOW);
	ShowAndWait(fDriver, modal);

	ASSERT_TRUE(fDriver.ClickView(main, "button"));
	ASSERT_TRUE(fDriver.Key(main, B_ENTER));
	EXPECT_EQ(main->CountOf(FourCC("prss")), 0);

	ASSERT_TRUE(modal->Lock());
	modal->Hide();
	modal->Unlock();
	ASSERT_TRUE(fDriver.ClickView(main, "button"));
	EXPECT_EQ(main->CountOf(FourCC("prss")), 1);
}

TEST_F(WindowTest, InputMadeWhileAnAlertWasUpIsDroppedAfterwards)
{
	// The window asks from its own thread, so it is blocked in Go() and the
	// click waits in its queue until the alert has gone.
	class AskingWindow : public RecordingWindow {
	public:
		using RecordingWindow::RecordingWindow;
		void MessageReceived(BMessage* message) override
		{
			if (message->what == FourCC("askq")) {
				answer = (new BAlert("Asking", "Go on?", "OK"))->Go();
				snooze(100000); // works on after the answer, as handlers do
			}
			RecordingWindow::MessageReceived(message);
		}
		std::atomic<int32> answer{-2};
	};
	auto* window = new AskingWindow(BRect(100, 100, 299, 199), "Asker");
	fWindows.push_back(window);
	window->AddChild(new BButton(BRect(10, 10, 89, 29), "button", "Press", new BMessage(FourCC("prss"))));
	ShowAndWait(fDriver, window);
	BMessenger(window).SendMessage(FourCC("askq"));
	ASSERT_TRUE(fDriver.WaitForAlert());
	ASSERT_TRUE(fDriver.Click(window, BPoint(40, 20), 1, TestDriver::kDoNotWait));
	ASSERT_TRUE(fDriver.Key(window, B_ENTER, 0, TestDriver::kDoNotWait));
	ASSERT_TRUE(fDriver.PressAlertButton(0));
	ASSERT_TRUE(fDriver.WaitFor([window] { return window->answer == 0; })) << "Go() did not return";
	ASSERT_TRUE(fDriver.Sync(window));
	EXPECT_EQ(window->CountOf(FourCC("prss")), 0);

	ASSERT_TRUE(fDriver.ClickView(window, "button"));
	EXPECT_EQ(window->CountOf(FourCC("prss")), 1);
}

TEST_F(WindowTest, QuitRequestFromTheCloseBoxEndsTheWindow)
{
	RecordingWindow* window = MakeWindow(BRect(100, 100, 199, 199), "Closing");
	ShowAndWait(fDriver, window);
	fWindows.clear(); // the window deletes itself
	BMessenger(window).SendMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(fDriver.WaitUntilGone("Closing"));
}

TEST_F(WindowTest, GetMouseReadsThePointerWhileTracking)
{
	// Polls the pointer until the button is released, as the dictionary list does.
	class TrackingView : public BView {
	public:
		TrackingView(BRect frame) : BView(frame, "tracker", 0, B_WILL_DRAW) {}
		void MouseDown(BPoint) override
		{
			BPoint where;
			uint32 buttons = 1;
			for (int i = 0; i < 500 && buttons != 0; i++) {
				GetMouse(&where, &buttons);
				if (buttons != 0)
					snooze(2000);
			}
			released = buttons == 0;
			last = where;
		}
		std::atomic<bool> released{false};
		BPoint last;
	};
	RecordingWindow* window = MakeWindow(BRect(100, 100, 199, 199), "Tracking");
	auto* view = new TrackingView(BRect(10, 10, 89, 89));
	window->AddChild(view);
	ShowAndWait(fDriver, window);
	ASSERT_TRUE(fDriver.Click(window, BPoint(30, 40)));
	EXPECT_TRUE(view->released);
	EXPECT_EQ(view->last, BPoint(20, 30));
}

TEST_F(WindowTest, DriverSurvivesWindowsThatQuitWhileItLooks)
{
	// Windows that go away on their own (alerts after a press, closed boxes)
	// vanish while the driver walks the window list; it must never touch
	// one that is gone.
	constexpr int kRounds = 20;
	constexpr int kWindows = 8;
	for (int round = 0; round < kRounds; round++) {
		std::vector<BMessenger> quitting;
		for (int i = 0; i < kWindows; i++) {
			auto* window = new BWindow(BRect(10, 10, 40, 40), "Short-lived", B_TITLED_WINDOW, 0);
			window->Show();
			quitting.push_back(BMessenger(window));
		}
		for (const BMessenger& messenger : quitting)
			messenger.SendMessage(B_QUIT_REQUESTED);
		EXPECT_EQ(fDriver.FindWindow("Not there"), nullptr);
		EXPECT_TRUE(fDriver.AlertTexts().empty());
		ASSERT_TRUE(fDriver.WaitUntilGone("Short-lived")) << "round " << round;
	}
}
