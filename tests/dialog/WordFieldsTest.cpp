// The dialog's word fields in a window of their own on the offscreen
// display: the entry field's limit and focus ring, the replacement field's
// notices, the questioned word's click and the context that the user cannot
// select.

#include <gtest/gtest.h>
#include <string>

#include "dialog/DialogMessages.h"
#include "dialog/WordFields.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Autolock.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

class FieldsWindow : public RecordingWindow {
public:
	FieldsWindow() : RecordingWindow(BRect(100, 100, 499, 299), "Fields")
	{
		AddChild(entry = new MyEntryTextView(BRect(10, 10, 160, 31), "Entry", BRect(4, 4, 146, 17),
			B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE));
		AddChild(new ReplaceTextView(this, BRect(10, 40, 160, 61), "ReplaceText", BRect(4, 4, 146, 17),
			B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW));
		AddChild(new ErrorTextView(BRect(10, 70, 160, 84), "ErrorText", ""));
		AddChild(context = new ContextView(BRect(10, 100, 390, 190), "ContextText", BRect(5, 5, 370, 85),
			B_FOLLOW_ALL_SIDES, B_WILL_DRAW));
	}

	MyEntryTextView* entry;
	ContextView* context;
};

TEST(WordFieldsTest, LimitFocusRingNoticesAndTheUnselectableContext)
{
	TestDriver driver;
	auto* window = new FieldsWindow();
	ShowAndWait(driver, window);
	BView* replace = driver.FindView(window, "ReplaceText");

	// The entry field stops at 41 bytes; the editing keys still act.
	ASSERT_TRUE(driver.ClickView(window->entry));
	ASSERT_TRUE(driver.Type(window, std::string(45, 'x').c_str()));
	EXPECT_EQ(driver.ViewText(window->entry), std::string(41, 'x'));
	for (char key : {B_LEFT_ARROW, B_BACKSPACE, B_RIGHT_ARROW, B_BACKSPACE})
		ASSERT_TRUE(driver.Key(window, key));
	EXPECT_EQ(driver.ViewText(window->entry), std::string(39, 'x'));

	// The ring follows the focus.
	const BPoint ring = driver.WindowFrameOf(window->entry).LeftTop() + BPoint(3, 10);
	EXPECT_TRUE(SameColor(driver.PixelAt(window, ring), make_color(0, 0, 255)));
	ASSERT_TRUE(driver.ClickView(replace));
	EXPECT_FALSE(SameColor(driver.PixelAt(window, ring), make_color(0, 0, 255)));

	// "Replace With" has no limit and says so after every key, editing
	// keys included.
	const int32 before = window->CountOf(MSG_REPLACE_EDITED);
	ASSERT_TRUE(driver.Type(window, std::string(50, 'y').c_str()));
	ASSERT_TRUE(driver.Key(window, B_BACKSPACE));
	EXPECT_EQ(driver.ViewText(replace), std::string(49, 'y'));
	EXPECT_EQ(window->CountOf(MSG_REPLACE_EDITED) - before, 51);

	// A click on an empty questioned word empties "Replace With" and gives
	// it the focus.
	ASSERT_TRUE(driver.ClickView(window->entry));
	ASSERT_TRUE(driver.ClickView(window, "ErrorText"));
	EXPECT_EQ(driver.ViewText(replace), "");
	EXPECT_TRUE(driver.HasFocus(replace));

	// The user cannot change the context's selection (the questioned word).
	{
		BAutolock lock(window);
		window->context->SetText("one two three");
		window->context->Select(4, 7);
	}
	const BRect frame = driver.WindowFrameOf(window->context);
	ASSERT_TRUE(driver.Click(window, frame.LeftTop() + BPoint(10, 10), 2));
	{
		BAutolock lock(window);
		int32 start = 0;
		int32 end = 0;
		window->context->GetSelection(&start, &end);
		EXPECT_EQ(start, 4);
		EXPECT_EQ(end, 7);
		EXPECT_FALSE(window->context->IsEditable());
	}
	CloseWindow(window);
}

} // namespace
