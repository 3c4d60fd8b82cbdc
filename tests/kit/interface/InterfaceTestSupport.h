#pragma once

// Shared pieces of the interface kit's tests: the offscreen display is
// selected before any window exists, a window that records what reaches it,
// and helpers that make and close windows with a bound.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "kit/app/Message.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/testing/TestDriver.h"

// A titled window that keeps the codes of the messages it receives.
class RecordingWindow : public BWindow {
public:
	RecordingWindow(BRect frame, const char* title, window_type type = B_TITLED_WINDOW, uint32 flags = 0)
		: BWindow(frame, title, type, flags)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		{
			std::lock_guard<std::mutex> lock(fLock);
			fCodes.push_back(message->what);
		}
		BWindow::MessageReceived(message);
	}

	void FrameResized(float width, float height) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fResizes.push_back(BPoint(width, height));
	}

	int32 CountOf(uint32 what)
	{
		std::lock_guard<std::mutex> lock(fLock);
		int32 count = 0;
		for (uint32 code : fCodes)
			count += code == what ? 1 : 0;
		return count;
	}

	std::vector<BPoint> Resizes()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fResizes;
	}

private:
	std::mutex fLock;
	std::vector<uint32> fCodes;
	std::vector<BPoint> fResizes;
};

// Shows the window and waits until it has drawn; fails the test otherwise.
void ShowAndWait(const TestDriver& driver, BWindow* window);

// Quits a window from the test's thread (waits until it is deleted).
void CloseWindow(BWindow* window);

bool SameColor(rgb_color a, rgb_color b);

// A path in the build folder (LXQ_BINARY_DIR under ctest, else the folder
// above the test program's own) for the images the tests leave behind.
std::string BuildFolderPath(const char* name);

// Readable failures.
#include <ostream>
inline void PrintTo(const BRect& r, std::ostream* out)
{
	*out << "BRect(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const BPoint& p, std::ostream* out)
{
	*out << "BPoint(" << p.x << ", " << p.y << ")";
}
