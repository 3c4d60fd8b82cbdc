// The driver's waits wake on the changes the kit notes: a message a looper
// handled, a looper deleted, a change another thread notes itself.

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "kit/app/AppDefs.h"
#include "kit/app/ChangeNotice.h"
#include "kit/app/Looper.h"
#include "kit/app/Messenger.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

constexpr uint32 kCount = FourCC("cont");

// Not a window: nothing it does reaches the display.
class CountingLooper : public BLooper {
public:
	CountingLooper() : BLooper("counting") { Run(); }

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kCount)
			count++;
		else
			BLooper::MessageReceived(message);
	}

	std::atomic<int32> count{0};
};

} // namespace

TEST(TestDriverTest, WaitForSeesEachMessageALooperHandledAndTheLooperGone)
{
	TestDriver driver;
	auto* looper = new CountingLooper();
	for (int32 wanted = 1; wanted <= 200; wanted++) {
		ASSERT_EQ(looper->PostMessage(kCount), B_OK);
		ASSERT_TRUE(driver.WaitFor([&] { return looper->count == wanted; })) << "round " << wanted;
	}
	BMessenger messenger(looper);
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
	EXPECT_TRUE(driver.WaitFor([&] { return !messenger.IsValid(); })) << "the looper's deletion was not seen";
}

TEST(TestDriverTest, WaitForSeesAPlainThreadsChangeItNotes)
{
	TestDriver driver;
	for (int round = 0; round < 200; round++) {
		std::atomic<bool> done{false};
		std::thread worker([&done] {
			done = true;
			ChangeNotice::Note();
		});
		EXPECT_TRUE(driver.WaitFor([&done] { return done.load(); })) << "round " << round;
		worker.join();
	}
	EXPECT_FALSE(TestDriver(20000).WaitFor([] { return false; })) << "the bound did not end the wait";
}
