#include <gtest/gtest.h>

#include <string>

#include "kit/interface/ListItem.h"
#include "kit/interface/ListView.h"
#include "kit/interface/ScrollBar.h"
#include "kit/interface/ScrollView.h"
#include "kit/support/Autolock.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

constexpr uint32 kMsgSelected = 1000;
constexpr uint32 kMsgInvoked = 1001;

// A window that keeps, for each selection or invocation message, its code
// and the indices it carries.
class ListWindow : public BWindow {
public:
	struct Notice {
		uint32 what;
		std::vector<int32> indices;
	};

	ListWindow() : BWindow(BRect(100, 100, 399, 349), "List", B_TITLED_WINDOW, 0) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kMsgSelected && message->what != kMsgInvoked) {
			BWindow::MessageReceived(message);
			return;
		}
		Notice notice{message->what, {}};
		int32 index;
		for (int32 i = 0; message->FindInt32("index", i, &index) == B_OK; i++)
			notice.indices.push_back(index);
		std::lock_guard<std::mutex> lock(fLock);
		fNotices.push_back(notice);
	}

	std::vector<Notice> TakeNotices()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return std::exchange(fNotices, {});
	}

private:
	std::mutex fLock;
	std::vector<Notice> fNotices;
};

// A string item that counts how often it is drawn.
class CountedItem : public BStringItem {
public:
	CountedItem(const char* text, std::atomic<int>* draws) : BStringItem(text), fDraws(draws) {}
	void DrawItem(BView* owner, BRect frame, bool complete) override
	{
		(*fDraws)++;
		BStringItem::DrawItem(owner, frame, complete);
	}

private:
	std::atomic<int>* fDraws;
};

// A list of `count` items "Item 0", "Item 1", ... in a scroll view with a
// vertical bar; the list is 200 pixels high (15 rows of 13 pixels and 5).
class ListViewTest : public ::testing::Test {
protected:
	void Build(int32 count)
	{
		fWindow = new ListWindow();
		fList = new BListView(BRect(10, 10, 209, 209), "List");
		fList->SetSelectionMessage(new BMessage(kMsgSelected));
		fList->SetInvocationMessage(new BMessage(kMsgInvoked));
		for (int32 i = 0; i < count; i++)
			fList->AddItem(new CountedItem(("Item " + std::to_string(i)).c_str(), &fDraws));
		fWindow->AddChild(new BScrollView("Scroll", fList, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true,
			B_PLAIN_BORDER));
		ShowAndWait(fDriver, fWindow);
		fFrame = fDriver.WindowFrameOf(fList);
		fWindow->TakeNotices();
	}

	void TearDown() override
	{
		if (fWindow == nullptr)
			return;
		{
			BAutolock lock(fWindow);
			while (BListItem* item = fList->RemoveItem(int32(0)))
				delete item;
		}
		CloseWindow(fWindow);
	}

	// The middle of row `row` counted from the top of what the list shows.
	BPoint Row(int32 row) const { return BPoint(fFrame.left + 20, fFrame.top + 13 * float(row) + 6); }

	int32 Selection()
	{
		BAutolock lock(fWindow);
		return fList->CurrentSelection();
	}

	float Top()
	{
		BAutolock lock(fWindow);
		return fList->Bounds().top;
	}

	TestDriver fDriver;
	ListWindow* fWindow = nullptr;
	BListView* fList = nullptr;
	BRect fFrame;
	std::atomic<int> fDraws{0};
};

} // namespace

TEST_F(ListViewTest, ClickSelectsAndDoubleClickInvokes)
{
	Build(30);
	{
		BAutolock lock(fWindow);
		EXPECT_EQ(fList->ItemAt(0)->Height(), 13) << "rows of the plain font";
	}
	ASSERT_TRUE(fDriver.Click(fWindow, Row(3)));
	EXPECT_EQ(Selection(), 3);
	ASSERT_TRUE(fDriver.Click(fWindow, Row(3), 2));
	auto notices = fWindow->TakeNotices();
	ASSERT_EQ(notices.size(), 2u);
	EXPECT_EQ(notices[0].what, kMsgSelected);
	EXPECT_EQ(notices[0].indices, std::vector<int32>{3});
	EXPECT_EQ(notices[1].what, kMsgInvoked);
	EXPECT_EQ(notices[1].indices, std::vector<int32>{3});

	// Clicking the selected row again changes nothing; a click below the
	// last item neither; dragging moves the selection.
	ASSERT_TRUE(fDriver.Click(fWindow, Row(3)));
	EXPECT_TRUE(fWindow->TakeNotices().empty());
	ASSERT_TRUE(fDriver.Press(fWindow, Row(5)));
	ASSERT_TRUE(fDriver.MoveTo(fWindow, Row(7)));
	ASSERT_TRUE(fDriver.Release(fWindow, Row(7)));
	EXPECT_EQ(Selection(), 7);
	EXPECT_EQ(fWindow->TakeNotices().size(), 2u);
}

TEST_F(ListViewTest, KeysMoveTheSelectionAndKeepItInView)
{
	Build(100);
	ASSERT_TRUE(fDriver.Click(fWindow, Row(0)));
	struct Case {
		char key;
		int32 selection;
	};
	// A page is the 15 whole rows in view, less one.
	const Case cases[] = {
		{B_DOWN_ARROW, 1}, {B_DOWN_ARROW, 2}, {B_UP_ARROW, 1}, {B_PAGE_DOWN, 15}, {B_PAGE_DOWN, 29},
		{B_END, 99}, {B_DOWN_ARROW, 99}, {B_PAGE_UP, 85}, {B_HOME, 0}, {B_UP_ARROW, 0},
	};
	for (const Case& c : cases) {
		ASSERT_TRUE(fDriver.Key(fWindow, c.key));
		ASSERT_EQ(Selection(), c.selection) << "after key " << int(c.key);
		BAutolock lock(fWindow);
		EXPECT_TRUE(fList->Bounds().Contains(fList->ItemFrame(c.selection))) << "item " << c.selection;
		EXPECT_EQ(fList->ScrollBar(B_VERTICAL)->Value(), fList->Bounds().top);
	}
	ASSERT_TRUE(fDriver.Key(fWindow, B_ENTER));
	auto notices = fWindow->TakeNotices();
	ASSERT_FALSE(notices.empty());
	EXPECT_EQ(notices.back().what, kMsgInvoked);
	EXPECT_EQ(notices.back().indices, std::vector<int32>{0});
}

TEST_F(ListViewTest, ChangesByTheProgramKeepSelectionAndBar)
{
	Build(20);
	BStringItem outside("Outside");
	{
		BAutolock lock(fWindow);
		fList->Select(4);
		delete fList->RemoveItem(int32(0));
		EXPECT_EQ(fList->CurrentSelection(), 3) << "the selected item moved up";
		BStringItem* added = new BStringItem("New");
		EXPECT_TRUE(fList->AddItem(added, 2));
		EXPECT_EQ(fList->IndexOf(added), 2);
		EXPECT_EQ(fList->CurrentSelection(), 4);
		EXPECT_FALSE(fList->AddItem(&outside, 21));
		EXPECT_EQ(fList->CountItems(), 20);
		EXPECT_EQ(fList->IndexOf(fList->ItemFrame(4).LeftTop() + BPoint(1, 1)), 4);

		float min = -1;
		float max = -1;
		BScrollBar* bar = fList->ScrollBar(B_VERTICAL);
		bar->GetRange(&min, &max);
		EXPECT_EQ(max, 20 * 13 - 200);
		EXPECT_NEAR(bar->Proportion(), 200.0 / 260, 0.001);
		fList->DeselectAll();
		EXPECT_EQ(fList->CurrentSelection(), -1);
	}
	ASSERT_TRUE(fDriver.Sync(fWindow));
	// Selecting by the program notifies as the user's selection does.
	auto notices = fWindow->TakeNotices();
	ASSERT_EQ(notices.size(), 2u);
	EXPECT_EQ(notices[0].indices, std::vector<int32>{4});
	EXPECT_EQ(notices[1].indices, std::vector<int32>{});

	BAutolock lock(fWindow);
	std::vector<BListItem*> items;
	for (int32 i = 0; i < fList->CountItems(); i++)
		items.push_back(fList->ItemAt(i));
	fList->MakeEmpty(); // the items stay the caller's
	for (BListItem* item : items)
		delete item;
	float max = -1;
	fList->ScrollBar(B_VERTICAL)->GetRange(nullptr, &max);
	EXPECT_EQ(max, 0);
}

TEST_F(ListViewTest, ScrollBarAndWheelScrollTheList)
{
	Build(100); // 1300 pixels of rows, 200 in view
	BScrollBar* bar;
	{
		BAutolock lock(fWindow);
		bar = fList->ScrollBar(B_VERTICAL);
	}
	BRect frame = fDriver.WindowFrameOf(bar);
	float x = frame.left + 6;
	ASSERT_TRUE(fDriver.Click(fWindow, BPoint(x, frame.bottom - 4))); // the down arrow
	EXPECT_EQ(Top(), 13);
	ASSERT_TRUE(fDriver.Click(fWindow, BPoint(x, frame.top + 4))); // the up arrow
	EXPECT_EQ(Top(), 0);
	ASSERT_TRUE(fDriver.Click(fWindow, BPoint(x, frame.bottom - 20))); // the track below the thumb
	EXPECT_EQ(Top(), 187);
	ASSERT_TRUE(fDriver.Click(fWindow, BPoint(x, frame.top + 18))); // above it
	EXPECT_EQ(Top(), 0);

	// The thumb starts below the up arrow and is dragged past the end.
	ASSERT_TRUE(fDriver.Press(fWindow, BPoint(x, frame.top + 18)));
	ASSERT_TRUE(fDriver.MoveTo(fWindow, BPoint(x, frame.top + 60)));
	float middle = Top();
	EXPECT_GT(middle, 0);
	EXPECT_LT(middle, 1100);
	ASSERT_TRUE(fDriver.MoveTo(fWindow, BPoint(x, frame.bottom + 50)));
	ASSERT_TRUE(fDriver.Release(fWindow, BPoint(x, frame.bottom + 50)));
	EXPECT_EQ(Top(), 1100);

	// The wheel scrolls the view under the pointer by three rows a notch;
	// over a view without bars it does nothing.
	ASSERT_TRUE(fDriver.Wheel(fWindow, Row(2), -2));
	EXPECT_EQ(Top(), 1100 - 78);
	ASSERT_TRUE(fDriver.Wheel(fWindow, BPoint(280, 240), 5));
	EXPECT_EQ(Top(), 1100 - 78);

	// Scrolling the list by the program moves the bar.
	BAutolock lock(fWindow);
	fList->ScrollTo(0, 26);
	EXPECT_EQ(bar->Value(), 26);
}

TEST_F(ListViewTest, ScrollBarArrowsPointAwayFromTheTrack)
{
	Build(100);
	BScrollBar* bar;
	{
		BAutolock lock(fWindow);
		bar = fList->ScrollBar(B_VERTICAL);
	}
	BRect frame = fDriver.WindowFrameOf(bar);
	cairo_surface_t* shot = fDriver.Capture(fWindow);
	ASSERT_NE(shot, nullptr);
	cairo_surface_flush(shot);
	const uint8* data = cairo_image_surface_get_data(shot);
	const int stride = cairo_image_surface_get_stride(shot);
	// The width of the triangle's line in each pixel row of an arrow's square
	// (the arrow's colour is dark grey 80), from the top down.
	auto widths = [&](float top) {
		std::vector<int> rows;
		for (int y = int(top); y < int(top + frame.Width()); y++) {
			int dark = 0;
			for (int x = int(frame.left) + 1; x < int(frame.right); x++) {
				const uint8* pixel = data + y * stride + x * 4; // B, G, R, unused
				dark += pixel[2] == 80 && pixel[1] == 80 && pixel[0] == 80 ? 1 : 0;
			}
			if (dark > 0)
				rows.push_back(dark);
		}
		return rows;
	};
	std::vector<int> up = widths(frame.top);
	std::vector<int> down = widths(frame.bottom - frame.Width());
	cairo_surface_destroy(shot);
	ASSERT_GE(up.size(), 2u);
	ASSERT_GE(down.size(), 2u);
	EXPECT_LT(up.front(), up.back()) << "the up arrow's tip is at its top";
	EXPECT_GT(down.front(), down.back()) << "the down arrow's tip is at its bottom";
}

TEST_F(ListViewTest, DrawsOnlyTheRowsInView)
{
	Build(10000);
	for (int page = 0; page < 2; page++) {
		fDraws = 0;
		{
			BAutolock lock(fWindow);
			if (page == 1)
				fList->ScrollBar(B_VERTICAL)->SetValue(5000 * 13);
			fList->Invalidate();
		}
		ASSERT_TRUE(fDriver.Sync(fWindow));
		EXPECT_GE(fDraws.load(), 15) << "page " << page;
		EXPECT_LE(fDraws.load(), 17) << "page " << page;
	}
}
