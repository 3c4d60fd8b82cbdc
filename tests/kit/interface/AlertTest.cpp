#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

#include "kit/app/Invoker.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/app/ProgramAlert.h"
#include "kit/interface/Alert.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

// Go() and ShowAlert return on the asking thread, after the alert has gone:
// no window is left to tell the driver, so the test waits on the thread's
// future.
template <typename Result>
bool ReturnsWithin(const TestDriver& driver, const std::future<Result>& asked)
{
	return asked.wait_for(std::chrono::microseconds(driver.Timeout())) == std::future_status::ready;
}

} // namespace

TEST(AlertTest, GoReturnsTheIndexOfThePressedButton)
{
	TestDriver driver;
	ASSERT_TRUE(TestDriver::IsOffscreen());
	for (int32 pressed : {0, 1, 2}) {
		std::future<int32> result = std::async(std::launch::async, [] {
			BAlert* alert = new BAlert("Question", "Replace the word?", "Cancel", "Skip", "Replace");
			return alert->Go();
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
		bool done = ReturnsWithin(driver, result);
		if (!done)
			driver.PressAlertButton(0); // let the thread end before failing
		ASSERT_TRUE(done) << "Go() did not return";
		EXPECT_EQ(result.get(), pressed);
		EXPECT_TRUE(driver.WaitUntilGone("Question")) << "the alert did not delete itself";
	}
}

TEST(AlertTest, EnterPressesTheLastButton)
{
	TestDriver driver;
	std::future<int32> result
		= std::async(std::launch::async, [] { return (new BAlert("Two", "Text", "No", "Yes"))->Go(); });
	BWindow* alert = driver.WaitForWindow("Two");
	ASSERT_NE(alert, nullptr);
	ASSERT_TRUE(driver.WaitFor([alert] { return alert->IsActive(); }));
	driver.Key(alert, B_ENTER, 0, TestDriver::kDoNotWait);
	bool done = ReturnsWithin(driver, result);
	if (!done)
		driver.PressAlertButton(1); // let the thread end before failing
	ASSERT_TRUE(done) << "Enter did not answer the alert";
	EXPECT_EQ(result.get(), 1);
}

TEST(AlertTest, ProgramAlertsAreShownInAnAlertOnceWindowsExist)
{
	TestDriver driver;
	// Making any window installs the routing.
	BWindow* window = new BWindow(BRect(0, 0, 50, 50), "Any", B_TITLED_WINDOW, 0);
	CloseWindow(window);
	std::future<void> reported
		= std::async(std::launch::async, [] { ShowAlert("The dictionary file is locked."); });
	ASSERT_TRUE(driver.WaitForAlert());
	EXPECT_EQ(driver.AlertTexts(), std::vector<std::string>{"The dictionary file is locked."});
	EXPECT_NE(driver.FindWindow("Message"), nullptr);
	EXPECT_NE(reported.wait_for(std::chrono::seconds(0)), std::future_status::ready)
		<< "ShowAlert must wait for the user";
	ASSERT_TRUE(driver.PressAlertButton(0));
	EXPECT_TRUE(ReturnsWithin(driver, reported));
}

namespace {

// Hands the "which" of the first answer it receives to `answer`.
class AnswerLooper : public BLooper {
public:
	explicit AnswerLooper(std::promise<int32>* answer)
		: BLooper("answer"), fAnswer(answer)
	{
	}
	void MessageReceived(BMessage* message) override
	{
		int32 which = -2;
		message->FindInt32("which", &which);
		if (fAnswer != nullptr)
			fAnswer->set_value(which);
		fAnswer = nullptr;
	}

private:
	std::promise<int32>* fAnswer;
};

} // namespace

// The program being ended by a signal ends its alerts: those waiting for a
// press, synchronous or not, and every alert shown afterwards.
TEST(AlertTest, EndAllEndsTheOpenAlertsAndEveryLaterOne)
{
	TestDriver driver;
	std::promise<int32> waited;
	std::future<int32> waitedAnswer = waited.get_future();
	std::thread asker([&waited] { waited.set_value((new BAlert("Waiting", "Text", "Cancel", "Discard"))->Go()); });
	std::promise<int32> invoked;
	std::future<int32> invokedAnswer = invoked.get_future();
	AnswerLooper* target = new AnswerLooper(&invoked);
	target->Run();
	(new BAlert("Invoking", "Text", "Cancel", "Overwrite"))->Go(new BInvoker(new BMessage(FourCC("answ")), target));
	ASSERT_NE(driver.WaitForWindow("Waiting"), nullptr);
	ASSERT_NE(driver.WaitForWindow("Invoking"), nullptr);

	BAlert::EndAll();
	const bool ended = waitedAnswer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
	if (!ended)
		driver.PressAlertButton(0); // let the thread end before failing
	asker.join();
	ASSERT_TRUE(ended) << "Go() still waits";
	EXPECT_EQ(waitedAnswer.get(), B_ALERT_ENDED);
	ASSERT_EQ(invokedAnswer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
	EXPECT_EQ(invokedAnswer.get(), B_ALERT_ENDED);
	EXPECT_TRUE(driver.WaitUntilGone("Waiting"));
	EXPECT_TRUE(driver.WaitUntilGone("Invoking"));

	// Shown after the end, an alert does not wait for anyone.
	EXPECT_EQ((new BAlert("Later", "Text", "OK"))->Go(), B_ALERT_ENDED);
	EXPECT_EQ(driver.FindWindow("Later"), nullptr);
	BAlert::ResumeAll();
	if (target->Lock())
		target->Quit();
}
