#include <gtest/gtest.h>

#include "kit/interface/ListView.h"
#include "kit/interface/ScrollBar.h"
#include "kit/interface/TextView.h"
#include "kit/support/Autolock.h"
#include "tests/kit/interface/InterfaceTestSupport.h"
#include "tools/kit-gallery/TextListWindow.h"

TEST(TextListGalleryTest, ShowsALongTextAndTenThousandItemsThatAnswer)
{
	TestDriver driver;
	TextListWindow* window = new TextListWindow();
	ShowAndWait(driver, window);
	BView* status = driver.FindView(window, "TextListStatus");
	BListView* list = dynamic_cast<BListView*>(driver.FindView(window, "LongList"));
	BTextView* text = dynamic_cast<BTextView*>(driver.FindView(window, "LongText"));
	ASSERT_NE(list, nullptr);
	ASSERT_NE(text, nullptr);
	{
		BAutolock lock(window);
		EXPECT_EQ(list->CountItems(), 10000);
		float max = 0;
		text->ScrollBar(B_VERTICAL)->GetRange(nullptr, &max);
		EXPECT_GT(max, 1000) << "the text is longer than many views";
	}
	BRect frame = driver.WindowFrameOf(list);
	ASSERT_TRUE(driver.Click(window, BPoint(frame.left + 10, frame.top + 13 * 2 + 5)));
	EXPECT_EQ(driver.ViewText(status), "Item 2 selected.");
	ASSERT_TRUE(driver.Key(window, B_END));
	EXPECT_EQ(driver.ViewText(status), "Item 9999 selected.");
	ASSERT_TRUE(driver.Key(window, B_ENTER));
	EXPECT_EQ(driver.ViewText(status), "Item 9999 invoked.");
	std::string path = BuildFolderPath("kit-gallery-text-lists.png");
	EXPECT_EQ(driver.WritePNG(window, path.c_str()), B_OK);
	CloseWindow(window);
}
