#include "tests/kit/interface/InterfaceTestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Runs before main, so before the display is opened.
const bool sOffscreen = [] {
	setenv("KIT_DISPLAY", "offscreen", 1);
	return true;
}();

} // namespace

void ShowAndWait(const TestDriver& driver, BWindow* window)
{
	ASSERT_TRUE(sOffscreen && TestDriver::IsOffscreen());
	window->Show();
	ASSERT_TRUE(driver.Sync(window)) << "the window did not draw within the bound";
	ASSERT_TRUE(driver.WaitFor([window] { return window->IsActive(); })) << "the window never became active";
	ASSERT_TRUE(driver.Sync(window));
}

void CloseWindow(BWindow* window)
{
	if (window != nullptr && window->Lock())
		window->Quit();
}

bool SameColor(rgb_color a, rgb_color b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

std::string BuildFolderPath(const char* name)
{
	const char* dir = getenv("LXQ_BINARY_DIR");
	std::string folder = dir != nullptr ? dir : "";
	if (folder.empty()) {
		char self[4096] = {};
		ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
		folder = length > 0 ? std::string(self, size_t(length)) : std::string("./x");
		folder = folder.substr(0, folder.rfind('/')) + "/..";
	}
	return folder + "/" + name;
}
