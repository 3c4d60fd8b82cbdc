#include <gtest/gtest.h>

#include "kit/interface/display/OffscreenDisplay.h"
#include "kit/support/Autolock.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

// A view that counts its pulses and keeps the sizes FrameResized reports.
class WatchingView : public BView {
public:
	WatchingView(BRect frame, const char* name, uint32 mode, uint32 flags) : BView(frame, name, mode, flags) {}
	void Pulse() override { pulses++; }
	void FrameResized(float width, float height) override { sizes.push_back(BPoint(width, height)); }

	std::atomic<int> pulses{0};
	std::vector<BPoint> sizes; // read with the window locked
};

class WindowBehaviourTest : public ::testing::Test {
protected:
	void TearDown() override
	{
		for (BWindow* window : fWindows)
			CloseWindow(window);
	}

	RecordingWindow* MakeWindow(BRect frame, const char* title)
	{
		auto* window = new RecordingWindow(frame, title);
		fWindows.push_back(window);
		return window;
	}

	TestDriver fDriver;
	std::vector<BWindow*> fWindows;
};

} // namespace

TEST_F(WindowBehaviourTest, ProgramResizesWithinTheLimitsAndViewsHearOfIt)
{
	RecordingWindow* window = MakeWindow(BRect(50, 50, 249, 149), "Resized");
	auto* stretching = new WatchingView(BRect(10, 10, 189, 89), "stretching", B_FOLLOW_ALL_SIDES, B_FRAME_EVENTS);
	auto* quiet = new WatchingView(BRect(0, 0, 9, 9), "quiet", B_FOLLOW_ALL_SIDES, 0);
	window->AddChild(stretching);
	window->AddChild(quiet);
	ShowAndWait(fDriver, window);
	{
		BAutolock lock(window);
		window->SetSizeLimits(100, 400, 50, 300);
		window->ResizeBy(50, 20);
		window->ResizeTo(1000, 10); // clamped to 400 by 50
		window->MoveTo(300, 200);
	}
	ASSERT_TRUE(fDriver.Sync(window));
	BAutolock lock(window);
	EXPECT_EQ(window->Frame(), BRect(300, 200, 700, 250));
	EXPECT_EQ(stretching->sizes, (std::vector<BPoint>{BPoint(229, 99), BPoint(380, 30)}));
	EXPECT_EQ(stretching->Frame(), BRect(10, 10, 390, 40));
	EXPECT_TRUE(quiet->sizes.empty()) << "only views with B_FRAME_EVENTS hear of resizes";
	OffscreenDisplay* display = OffscreenDisplay::Instance();
	EXPECT_EQ(display->WindowFrame(window->DisplayId()), BRect(300, 200, 700, 250));
	// Narrower limits shrink the window at once.
	window->SetSizeLimits(100, 150, 20, 40);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 150, 40));
	float minWidth = 0;
	float maxHeight = 0;
	window->GetSizeLimits(&minWidth, nullptr, nullptr, &maxHeight);
	EXPECT_EQ(minWidth, 100);
	EXPECT_EQ(maxHeight, 40);
}

TEST_F(WindowBehaviourTest, PulsesReachTheViewsThatNeedThem)
{
	RecordingWindow* window = MakeWindow(BRect(50, 50, 249, 149), "Pulses");
	auto* needing = new WatchingView(BRect(0, 0, 9, 9), "needing", B_FOLLOW_NONE, B_PULSE_NEEDED);
	auto* other = new WatchingView(BRect(10, 0, 19, 9), "other", B_FOLLOW_NONE, 0);
	window->AddChild(other);
	{
		BAutolock lock(window);
		window->SetPulseRate(10000);
		EXPECT_EQ(window->PulseRate(), 10000);
	}
	window->AddChild(needing);
	ShowAndWait(fDriver, window);
	EXPECT_TRUE(fDriver.WaitFor([needing] { return needing->pulses >= 3; })) << "pulses: " << needing->pulses;
	EXPECT_EQ(other->pulses, 0);
}

TEST_F(WindowBehaviourTest, ActivateBringsAWindowToTheFront)
{
	RecordingWindow* first = MakeWindow(BRect(50, 50, 249, 149), "First");
	RecordingWindow* second = MakeWindow(BRect(80, 80, 279, 179), "Second");
	ShowAndWait(fDriver, first);
	ShowAndWait(fDriver, second);
	// The first window hears of the second's activation on its own thread.
	EXPECT_TRUE(fDriver.WaitFor([first] { return !first->IsActive(); }));
	{
		BAutolock lock(first);
		first->Activate();
	}
	ASSERT_TRUE(fDriver.WaitFor([first] { return first->IsActive(); }));
	EXPECT_TRUE(fDriver.WaitFor([second] { return !second->IsActive(); }));
	EXPECT_EQ(OffscreenDisplay::Instance()->ActiveWindow(), first->DisplayId());
}
