#include <algorithm>
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "kit/interface/Alert.h"
#include "tests/kit/interface/InterfaceTestSupport.h"
#include "tools/kit-gallery/GalleryWindow.h"

namespace {

class GalleryTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fWindow = new GalleryWindow(false);
		ShowAndWait(fDriver, fWindow);
	}
	void TearDown() override
	{
		if (BWindow* modal = fDriver.FindWindow("Modal Window"))
			CloseWindow(modal);
		CloseWindow(fWindow);
	}

	std::string Status() { return fDriver.ViewText(fDriver.FindView(fWindow, "StatusText")); }

	TestDriver fDriver;
	GalleryWindow* fWindow = nullptr;
};

} // namespace

// The distinct colours of the image's pixels inside `frame`.
size_t ColoursIn(cairo_surface_t* image, BRect frame)
{
	const int width = cairo_image_surface_get_width(image);
	const int height = cairo_image_surface_get_height(image);
	const int stride = cairo_image_surface_get_stride(image);
	const uint8* data = cairo_image_surface_get_data(image);
	std::set<uint32> colours;
	for (int y = std::max(0, int(frame.top)); y <= std::min(height - 1, int(frame.bottom)); y++) {
		for (int x = std::max(0, int(frame.left)); x <= std::min(width - 1, int(frame.right)); x++) {
			uint32 pixel;
			memcpy(&pixel, data + y * stride + 4 * x, 4);
			colours.insert(pixel & 0xffffff);
		}
	}
	return colours.size();
}

TEST_F(GalleryTest, WritesItsImageIntoTheBuildFolder)
{
	std::string path = BuildFolderPath("kit-gallery.png");
	ASSERT_EQ(fDriver.WritePNG(fWindow, path.c_str()), B_OK);
	cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
	ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
	cairo_surface_flush(image);
	ASSERT_TRUE(fWindow->Lock());
	const BRect bounds = fWindow->Bounds();
	fWindow->Unlock();
	EXPECT_EQ(cairo_image_surface_get_width(image), int(bounds.Width()) + 1);
	EXPECT_EQ(cairo_image_surface_get_height(image), int(bounds.Height()) + 1);
	// Each control is drawn: its frame holds its border, face and label, not
	// one plain colour.
	for (const char* name : {"DefaultButton", "DisabledButton", "CheckOn", "CheckOff", "RadioA", "RadioB",
			 "TitleText", "StatusText", "MenuBar", "FlavourField"}) {
		BView* view = fDriver.FindView(fWindow, name);
		ASSERT_NE(view, nullptr) << name;
		EXPECT_GE(ColoursIn(image, fDriver.WindowFrameOf(view)), 3u) << name;
	}
	cairo_surface_destroy(image);
}

TEST_F(GalleryTest, ControlsAnswerClicksAndKeys)
{
	ASSERT_TRUE(fDriver.ClickView(fWindow, "CheckOff"));
	EXPECT_EQ(fDriver.ControlValue(fDriver.FindView(fWindow, "CheckOff")), 1);
	EXPECT_EQ(Status(), "Off is on.");
	ASSERT_TRUE(fDriver.ClickView(fWindow, "RadioC"));
	EXPECT_EQ(fDriver.ControlValue(fDriver.FindView(fWindow, "RadioA")), 0);
	EXPECT_EQ(Status(), "Third is on.");
	ASSERT_TRUE(fDriver.ClickView(fWindow, "DisabledButton"));
	EXPECT_EQ(Status(), "Third is on.");
	ASSERT_TRUE(fDriver.Key(fWindow, B_ENTER));
	EXPECT_EQ(Status(), "Default button pressed.");
	ASSERT_TRUE(fDriver.Shortcut(fWindow, 'n'));
	EXPECT_EQ(Status(), "Normal button pressed.");
}

TEST_F(GalleryTest, ModalWindowTakesTheInputUntilClosed)
{
	ASSERT_TRUE(fDriver.ClickView(fWindow, "ModalButton"));
	BWindow* modal = fDriver.WaitForWindow("Modal Window");
	ASSERT_NE(modal, nullptr);
	ASSERT_TRUE(fDriver.WaitFor([modal] { return modal->IsActive(); }));
	ASSERT_TRUE(fDriver.ClickView(fWindow, "NormalButton"));
	EXPECT_EQ(Status(), "Modal window open.");
	fDriver.Key(modal, B_ENTER, 0, TestDriver::kDoNotWait); // its default button closes it
	ASSERT_TRUE(fDriver.WaitUntilGone("Modal Window"));
	ASSERT_TRUE(fDriver.ClickView(fWindow, "NormalButton"));
	EXPECT_EQ(Status(), "Normal button pressed.");
}

TEST_F(GalleryTest, AlertAnswerComesBack)
{
	ASSERT_TRUE(fDriver.ClickView(fWindow, "AlertButton"));
	ASSERT_TRUE(fDriver.WaitForAlert());
	EXPECT_EQ(fDriver.AlertTexts(), std::vector<std::string>{"The kit can ask a question. Which answer?"});
	ASSERT_TRUE(fDriver.PressAlertButton(1));
	EXPECT_TRUE(fDriver.WaitFor([this] { return Status() == "Alert answered with button 1."; })) << Status();
}

TEST_F(GalleryTest, MenusAndTheMenuFieldReportWhatWasChosen)
{
	ASSERT_TRUE(fDriver.ChooseMenuItem(fWindow, {"Options", "Size", "Large"}));
	EXPECT_TRUE(fDriver.WaitFor([this] { return Status() == "Menu: Size > Large."; })) << Status();
	ASSERT_TRUE(fDriver.ChooseMenuItem(fWindow, {"Options", "Show Hints"}));
	EXPECT_TRUE(fDriver.WaitFor([this] { return Status() == "Hints are hidden."; })) << Status();
	EXPECT_FALSE(fDriver.ChooseMenuItem(fWindow, {"Options", "Disabled Item"}));
	ASSERT_TRUE(fDriver.ChooseMenuFieldItem(fWindow, "FlavourField", "Chocolate"));
	EXPECT_TRUE(fDriver.WaitFor([this] { return Status() == "Menu: Flavour > Chocolate."; })) << Status();

	// The open menu and its submenu are drawn in windows of their own.
	EXPECT_FALSE(fDriver.ChooseMenuItem(fWindow, {"Options", "Size"})) << "a submenu is not an item to choose";
	ASSERT_TRUE(fDriver.Click(fWindow, BPoint(70, 8)));
	ASSERT_TRUE(fDriver.Key(fWindow, B_DOWN_ARROW)); // "Show Hints"
	ASSERT_TRUE(fDriver.Key(fWindow, B_DOWN_ARROW)); // "Size"
	ASSERT_TRUE(fDriver.Key(fWindow, B_RIGHT_ARROW));
	ASSERT_EQ(fDriver.CountOpenMenus(fWindow), 2);
	std::vector<BWindow*> shown;
	for (BWindow* window : fDriver.Windows()) {
		if (window != fWindow && fDriver.IsShown(window))
			shown.push_back(window);
	}
	ASSERT_EQ(shown.size(), 2u);
	for (size_t i = 0; i < shown.size(); i++) {
		std::string path = BuildFolderPath(("kit-gallery-menu" + std::to_string(i) + ".png").c_str());
		EXPECT_EQ(fDriver.WritePNG(shown[i], path.c_str()), B_OK);
	}
	ASSERT_TRUE(fDriver.Key(fWindow, B_ESCAPE));
	ASSERT_TRUE(fDriver.Key(fWindow, B_ESCAPE));
	EXPECT_EQ(fDriver.CountOpenMenus(fWindow), 0);
}
