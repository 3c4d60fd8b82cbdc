#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "kit/app/ProgramAlert.h"
#include "kit/interface/Alert.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

TEST(AlertTest, GoReturnsTheIndexOfThePressedButton)
{
	TestDriver driver;
	ASSERT_TRUE(TestDriver::IsOffscreen());
	for (int32 pressed : {0, 1, 2}) {
		std::atomic<int32> result{-2};
		std::thread asker([&result] {
			BAlert* alert = new BAlert("Question", "Replace the word?", "Cancel", "Skip", "Replace");
			result = alert->Go();
		});
		ASSERT_TRUE(driver.WaitForAlert()) << "no alert was shown";
		std::vector<std::string> texts = driver.AlertTexts();
		ASSERT_EQ(texts.size(), 1u);
		EXPECT_EQ(texts[0], "Replace the word?");
		if (pressed == 0) {
			std::string path = BuildFolderPath("interface-alert.png");
			BWindow* alert = driver.FindWindow("Question");
			ASSERT_NE(alert, nullptr);
			EXPECT_EQ(driver.WritePNG(alert, path.c_str()), B_OK);
		}
		ASSERT_TRUE(driver.PressAlertButton(pressed));
		bool done = driver.WaitFor([&result] { return result != -2; });
		if (!done)
			driver.PressAlertButton(0); // let the thread end before failing
		asker.join();
		ASSERT_TRUE(done) << "Go() did not return";
		EXPECT_EQ(result, pressed);
		EXPECT_TRUE(driver.WaitUntilGone("Question")) << "the alert did not delete itself";
	}
}

TEST(AlertTest, EnterPressesTheLastButton)
{
	TestDriver driver;
	std::atomic<int32> result{-2};
	std::thread asker([&result] { result = (new BAlert("Two", "Text", "No", "Yes"))->Go(); });
	BWindow* alert = driver.WaitForWindow("Two");
	ASSERT_NE(alert, nullptr);
	ASSERT_TRUE(driver.WaitFor([alert] { return alert->IsActive(); }));
	driver.Key(alert, B_ENTER, 0, TestDriver::kDoNotWait);
	bool done = driver.WaitFor([&result] { return result != -2; });
	if (!done)
		driver.PressAlertButton(1);
	asker.join();
	EXPECT_EQ(result, 1);
}

TEST(AlertTest, ProgramAlertsAreShownInAnAlertOnceWindowsExist)
{
	TestDriver driver;
	// Making any window installs the routing.
	BWindow* window = new BWindow(BRect(0, 0, 50, 50), "Any", B_TITLED_WINDOW, 0);
	CloseWindow(window);
	std::atomic<bool> returned{false};
	std::thread reporter([&returned] {
		ShowAlert("The dictionary file is locked.");
		returned = true;
	});
	ASSERT_TRUE(driver.WaitForAlert());
	EXPECT_EQ(driver.AlertTexts(), std::vector<std::string>{"The dictionary file is locked."});
	EXPECT_NE(driver.FindWindow("Message"), nullptr);
	EXPECT_FALSE(returned) << "ShowAlert must wait for the user";
	ASSERT_TRUE(driver.PressAlertButton(0));
	bool done = driver.WaitFor([&returned] { return returned.load(); });
	reporter.join();
	EXPECT_TRUE(done);
}
