// With lock checks on (Debug and sanitizer builds), a call that needs a
// window's or looper's lock made from a thread without it aborts with a
// message naming the call.

#include <gtest/gtest.h>

#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/support/Autolock.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

TEST(LockCheckTest, CallsWithoutTheWindowsLockAbort)
{
	if (!BLooper::kLockChecks)
		GTEST_SKIP() << "this build has no lock checks";
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	TestDriver driver;
	BWindow* window = new BWindow(BRect(100, 100, 299, 199), "Locks", B_TITLED_WINDOW, 0);
	BView* view = new BView(BRect(0, 0, 49, 49), "view", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	window->AddChild(view); // the new window is locked by its maker
	ShowAndWait(driver, window);
	ASSERT_FALSE(window->IsLocked());

	EXPECT_DEATH(window->AddChild(new BView(BRect(0, 0, 9, 9), "late", 0, 0)), "BWindow::AddChild needs the lock");
	EXPECT_DEATH(window->FindView("view"), "BWindow::FindView needs the lock");
	EXPECT_DEATH(view->MoveTo(BPoint(5, 5)), "BView::MoveTo needs the lock");
	EXPECT_DEATH(view->Invalidate(BRect(0, 0, 9, 9)), "BView::Invalidate needs the lock");
	EXPECT_DEATH(window->SetPreferredHandler(view), "BLooper::SetPreferredHandler needs the lock");

	// Under the lock the same calls pass.
	{
		BAutolock lock(window);
		EXPECT_EQ(window->FindView("view"), view);
		view->MoveTo(BPoint(5, 5));
		view->Invalidate(BRect(0, 0, 9, 9));
	}
	CloseWindow(window);
}
