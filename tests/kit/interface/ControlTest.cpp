#include <gtest/gtest.h>

#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/RadioButton.h"
#include "kit/interface/StatusBar.h"
#include "kit/interface/StringView.h"
#include "kit/support/Autolock.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

constexpr uint32 kMsgCheck = 4000;
constexpr uint32 kMsgRadioA = 5;
constexpr uint32 kMsgRadioB = 6;
constexpr uint32 kMsgOK = 3000;
constexpr uint32 kMsgCancel = 3001;

// A window holding a box with a check box and two radio buttons, and two
// buttons, OK being the default.
class ControlTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fWindow = new RecordingWindow(BRect(100, 100, 399, 249), "Controls", B_TITLED_WINDOW, B_NOT_RESIZABLE);
		BBox* box = new BBox(BRect(5, 5, 294, 100), "Question When");
		box->SetLabel("Question When");
		fWindow->AddChild(box);
		box->AddChild(new BCheckBox(BRect(10, 15, 280, 30), "CapPeriod", "A word is uncapitalized following a period.",
			new BMessage(kMsgCheck)));
		BView* group = new BView(BRect(10, 35, 280, 60), "RadioGroup", 0, B_WILL_DRAW);
		box->AddChild(group);
		group->AddChild(new BRadioButton(BRect(0, 0, 110, 20), "DictButton", "View Dictionary", new BMessage(kMsgRadioA)));
		group->AddChild(new BRadioButton(BRect(120, 0, 230, 20), "GuessButton", "View Guesses", new BMessage(kMsgRadioB)));
		static_cast<BRadioButton*>(fWindow->FindView("DictButton"))->SetValue(B_CONTROL_ON);
		box->AddChild(new BStringView(BRect(10, 65, 280, 80), "ErrorType", "Spelling"));
		fWindow->AddChild(new BButton(BRect(180, 110, 230, 130), "CancelButton", "Cancel", new BMessage(kMsgCancel)));
		BButton* ok = new BButton(BRect(240, 110, 290, 130), "OKButton", "OK", new BMessage(kMsgOK));
		fWindow->AddChild(ok);
		fWindow->SetDefaultButton(ok);
		ShowAndWait(fDriver, fWindow);
	}

	void TearDown() override { CloseWindow(fWindow); }

	BView* View(const char* name) { return fDriver.FindView(fWindow, name); }

	TestDriver fDriver;
	RecordingWindow* fWindow = nullptr;
};

} // namespace

TEST_F(ControlTest, CheckBoxClickTogglesAndSendsItsMessage)
{
	BView* check = View("CapPeriod");
	ASSERT_NE(check, nullptr);
	EXPECT_EQ(fDriver.ControlValue(check), B_CONTROL_OFF);
	ASSERT_TRUE(fDriver.ClickView(check));
	EXPECT_EQ(fDriver.ControlValue(check), B_CONTROL_ON);
	ASSERT_TRUE(fDriver.ClickView(check));
	EXPECT_EQ(fDriver.ControlValue(check), B_CONTROL_OFF);
	ASSERT_TRUE(fDriver.Sync(fWindow));
	EXPECT_EQ(fWindow->CountOf(kMsgCheck), 2);
	EXPECT_EQ(fDriver.ViewText(check), "A word is uncapitalized following a period.");
	EXPECT_EQ(fDriver.ViewText(View("ErrorType")), "Spelling");
}

TEST_F(ControlTest, PressOutsideTheControlDoesNothing)
{
	// Pressed on the check box, released outside it: no change, no message.
	BRect frame = fDriver.WindowFrameOf(View("CapPeriod"));
	BPoint inside(frame.left + 5, frame.top + 5);
	ASSERT_TRUE(fDriver.Press(fWindow, inside));
	ASSERT_TRUE(fDriver.MoveTo(fWindow, BPoint(inside.x, frame.bottom + 40)));
	ASSERT_TRUE(fDriver.Release(fWindow, BPoint(inside.x, frame.bottom + 40)));
	EXPECT_EQ(fDriver.ControlValue(View("CapPeriod")), B_CONTROL_OFF);
	EXPECT_EQ(fWindow->CountOf(kMsgCheck), 0);
}

TEST_F(ControlTest, OneRadioButtonIsOnAmongItsSiblings)
{
	BView* dict = View("DictButton");
	BView* guess = View("GuessButton");
	EXPECT_EQ(fDriver.ControlValue(dict), B_CONTROL_ON);
	ASSERT_TRUE(fDriver.ClickView(guess));
	EXPECT_EQ(fDriver.ControlValue(guess), B_CONTROL_ON);
	EXPECT_EQ(fDriver.ControlValue(dict), B_CONTROL_OFF);
	ASSERT_TRUE(fDriver.ClickView(guess)); // again: stays on, sends again
	EXPECT_EQ(fDriver.ControlValue(guess), B_CONTROL_ON);
	ASSERT_TRUE(fDriver.Sync(fWindow));
	EXPECT_EQ(fWindow->CountOf(kMsgRadioB), 2);
	EXPECT_EQ(fWindow->CountOf(kMsgRadioA), 0);
}

TEST_F(ControlTest, DisabledControlsIgnoreClicksAndTab)
{
	ASSERT_TRUE(fWindow->Lock());
	static_cast<BControl*>(fWindow->FindView("CapPeriod"))->SetEnabled(false);
	static_cast<BControl*>(fWindow->FindView("DictButton"))->SetEnabled(false);
	fWindow->Unlock();
	ASSERT_TRUE(fDriver.ClickView(View("CapPeriod")));
	EXPECT_EQ(fDriver.ControlValue(View("CapPeriod")), B_CONTROL_OFF);
	ASSERT_TRUE(fDriver.Key(fWindow, B_TAB));
	EXPECT_TRUE(fDriver.HasFocus(View("GuessButton")));
	EXPECT_EQ(fWindow->CountOf(kMsgCheck), 0);
}

TEST_F(ControlTest, EnterPressesTheDefaultButton)
{
	// Even with the focus on the check box, Enter goes to the default button.
	ASSERT_TRUE(fDriver.Key(fWindow, B_TAB));
	EXPECT_TRUE(fDriver.HasFocus(View("CapPeriod")));
	ASSERT_TRUE(fDriver.Key(fWindow, B_ENTER));
	ASSERT_TRUE(fDriver.Sync(fWindow));
	EXPECT_EQ(fWindow->CountOf(kMsgOK), 1);
	EXPECT_EQ(fDriver.ControlValue(View("CapPeriod")), B_CONTROL_OFF);
	// Space acts on the focus view.
	ASSERT_TRUE(fDriver.Key(fWindow, B_SPACE));
	EXPECT_EQ(fDriver.ControlValue(View("CapPeriod")), B_CONTROL_ON);
	// A disabled default button takes no Enter.
	ASSERT_TRUE(fWindow->Lock());
	static_cast<BControl*>(fWindow->FindView("OKButton"))->SetEnabled(false);
	fWindow->Unlock();
	ASSERT_TRUE(fDriver.Key(fWindow, B_ENTER));
	ASSERT_TRUE(fDriver.Sync(fWindow));
	EXPECT_EQ(fWindow->CountOf(kMsgOK), 1);
}

TEST_F(ControlTest, InvokedMessageNamesItsSourceAndValue)
{
	class Catcher : public BHandler {
	public:
		void MessageReceived(BMessage* message) override
		{
			void* pointer = nullptr;
			message->FindPointer("source", &pointer);
			source = pointer;
			message->FindInt32("be:value", &value);
		}
		std::atomic<void*> source{nullptr};
		int32 value = -1;
	};
	Catcher catcher;
	BControl* check = nullptr;
	{
		BAutolock lock(fWindow);
		fWindow->AddHandler(&catcher);
		check = static_cast<BControl*>(fWindow->FindView("CapPeriod"));
		check->SetTarget(&catcher);
	}
	ASSERT_TRUE(fDriver.ClickView(check));
	ASSERT_TRUE(fDriver.Sync(fWindow));
	EXPECT_EQ(catcher.source.load(), static_cast<void*>(check));
	EXPECT_EQ(catcher.value, B_CONTROL_ON);
	BAutolock lock(fWindow);
	fWindow->RemoveHandler(&catcher);
}

TEST_F(ControlTest, WindowImageShowsTheControls)
{
	std::string path = BuildFolderPath("interface-controls.png");
	ASSERT_TRUE(fDriver.ClickView(View("CapPeriod")));
	ASSERT_EQ(fDriver.WritePNG(fWindow, path.c_str()), B_OK);
	// The check mark is dark inside the box; the panel around it is grey.
	BRect frame = fDriver.WindowFrameOf(View("CapPeriod"));
	int dark = 0;
	cairo_surface_t* image = fDriver.Capture(fWindow);
	ASSERT_NE(image, nullptr);
	const uint8* data = cairo_image_surface_get_data(image);
	int stride = cairo_image_surface_get_stride(image);
	for (int y = int(frame.top); y <= int(frame.bottom); y++) {
		for (int x = int(frame.left) + 3; x < int(frame.left) + 10; x++) {
			uint32 pixel;
			memcpy(&pixel, data + y * stride + 4 * x, 4);
			dark += (pixel & 0xff) < 80 ? 1 : 0;
		}
	}
	cairo_surface_destroy(image);
	EXPECT_GT(dark, 4);
	EXPECT_TRUE(SameColor(fDriver.PixelAt(fWindow, BPoint(2, 140)), ui_color(B_PANEL_BACKGROUND_COLOR)));
}

// The bar's value is held between 0 and its maximum, and the fill covers
// that share of the inside of its frame, on whole pixels.
TEST_F(ControlTest, StatusBarFillsItsShareOfTheWidth)
{
	BStatusBar* bar = new BStatusBar(BRect(10, 140, 111, 151), "Progress"); // 100 pixels inside
	{
		BAutolock lock(fWindow);
		fWindow->ResizeBy(0, 20);
		fWindow->AddChild(bar);
	}
	struct Case {
		float max;
		float value;
		float held;
		int filled;
	};
	const Case cases[] = {
		{100, 0, 0, 0},
		{200, 50, 50, 25},
		{200, 199, 199, 99},
		{100, 250, 100, 100},
		{100, -5, 0, 0},
		{0, 10, 0, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "max " << c.max << ", value " << c.value);
		{
			BAutolock lock(fWindow);
			bar->SetMaxValue(c.max);
			bar->SetTo(c.value);
			EXPECT_EQ(bar->CurrentValue(), c.held);
		}
		ASSERT_TRUE(fDriver.Sync(fWindow));
		const rgb_color fill = ui_color(B_CONTROL_HIGHLIGHT_COLOR);
		cairo_surface_t* image = fDriver.Capture(fWindow);
		ASSERT_NE(image, nullptr);
		const uint8* row = cairo_image_surface_get_data(image) + 145 * cairo_image_surface_get_stride(image);
		int filled = 0; // from the left, without a gap
		for (int x = 11; x <= 110; x++) {
			uint32 pixel;
			memcpy(&pixel, row + 4 * x, 4);
			const rgb_color color = make_color(uint8(pixel >> 16), uint8(pixel >> 8), uint8(pixel));
			if (SameColor(color, fill) && filled == x - 11)
				filled++;
		}
		cairo_surface_destroy(image);
		EXPECT_EQ(filled, c.filled);
	}
	BAutolock lock(fWindow);
	bar->SetMaxValue(50);
	bar->Update(20);
	bar->Update(20);
	EXPECT_EQ(bar->CurrentValue(), 40);
	bar->Reset();
	EXPECT_EQ(bar->CurrentValue(), 0);
	EXPECT_EQ(bar->MaxValue(), 50);
}
