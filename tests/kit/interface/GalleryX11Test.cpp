// The gallery on a real X server: Xvfb runs it on the X11 display, xdotool
// clicks as a person would, and screenshots of the root window (read
// through xcb) show the change. Skipped, with a message, when Xvfb cannot
// be started.

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

#include "kit/kernel/OS.h"
#include "tests/kit/interface/XvfbServer.h"

namespace {

class GalleryX11Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (RunCommand("command -v xdotool >/dev/null && echo yes") != "yes\n")
			GTEST_SKIP() << "xdotool is not installed: the X11 test cannot run";
		if (!fServer.Start())
			GTEST_SKIP() << "Xvfb could not be started: the X11 test cannot run";
		fDisplay = fServer.Display();
		fScreen = std::make_unique<ScreenWatch>(fDisplay);
		if (!fScreen->Valid())
			GTEST_SKIP() << "the X server has no DAMAGE extension: the X11 test cannot see drawing";
	}

	std::string Xdotool(const std::string& args)
	{
		return RunCommand("DISPLAY=" + fDisplay + " timeout 10 xdotool " + args + " 2>/dev/null");
	}

	// Starts the gallery on the server; its window's id, or "" when it did
	// not appear within the bound.
	std::string StartGallery(Child* gallery, std::vector<std::string> env = {})
	{
		// The tests live in <build>/tests, the programs in <build>/bin.
		const char* binaryDir = getenv("LXQ_BINARY_DIR");
		std::string build = binaryDir != nullptr ? binaryDir : "";
		if (build.empty()) {
			char self[4096] = {};
			ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
			build = std::string(self, size_t(std::max<ssize_t>(length, 0)));
			build = build.substr(0, build.rfind('/')) + "/..";
		}
		env.push_back("DISPLAY=" + fDisplay);
		if (!gallery->Start({build + "/bin/kit-gallery"}, env))
			return "";
		return WaitForWindow("Kit Gallery");
	}

	// The id of the shown window with the title; "" after the bound.
	std::string WaitForWindow(const std::string& title)
	{
		uint32_t window = fScreen->WaitForWindow(title);
		return window != 0 ? std::to_string(window) : "";
	}

	XvfbServer fServer;
	std::string fDisplay;
	std::unique_ptr<ScreenWatch> fScreen;
};

} // namespace

TEST_F(GalleryX11Test, ClicksAndKeysOnARealDisplayChangeWhatIsShown)
{
	Child gallery;
	std::string window = StartGallery(&gallery);
	ASSERT_FALSE(window.empty()) << "the gallery window did not appear";
	// Without a window manager the window stands where the gallery put it:
	// centred, its middle at one third of the screen's height. Its content
	// starts below the menu bar.
	const int left = 1024 / 2 - 250;
	const int top = 768 / 3 - 185 + 20;
	const int bar = 20;
	// The "Off" check box: its box (12 pixels) at (191, 50) in the window.
	const ScreenArea box{left + 188, top + 46, 20, 22};
	std::vector<uint32_t> before = fScreen->Drawn(box);
	ASSERT_FALSE(before.empty()) << "the window was never drawn";
	Xdotool("mousemove --window " + window + " 196 " + std::to_string(56 + bar) + " click 1");
	EXPECT_TRUE(fScreen->WaitForChange(box, before, 5)) << "the check mark did not appear";

	// The status line changes when the "Normal" button is pressed.
	const ScreenArea status{left + 20, top + 228, 300, 16};
	std::vector<uint32_t> statusBefore = fScreen->Drawn(status);
	Xdotool("mousemove --window " + window + " 90 " + std::to_string(85 + bar) + " click 1");
	EXPECT_TRUE(fScreen->WaitForChange(status, statusBefore)) << "the status line did not change after the button";

	// Keys through the keyboard map: Enter presses the default button, and
	// Ctrl+N (Ctrl is the Command key) the shortcut of "Normal".
	for (const char* key : {"Return", "ctrl+n"}) {
		SCOPED_TRACE(key);
		std::vector<uint32_t> shown = fScreen->Drawn(status);
		Xdotool(std::string("key --window ") + window + " " + key);
		EXPECT_TRUE(fScreen->WaitForChange(status, shown)) << "the status line did not change after the key";
	}
}

TEST_F(GalleryX11Test, MenuOpenedAndItemChosenByClicks)
{
	Child gallery;
	std::string window = StartGallery(&gallery);
	ASSERT_FALSE(window.empty()) << "the gallery window did not appear";
	const int left = 1024 / 2 - 250;
	const int top = 768 / 3 - 185; // the window's top; the menu bar is 20 rows high
	const ScreenArea below{left + 40, top + 22, 80, 40};
	const ScreenArea status{left + 20, top + 20 + 228, 300, 16};
	std::vector<uint32_t> closed = fScreen->Drawn(below);
	std::vector<uint32_t> statusBefore = fScreen->Drawn(status);
	ASSERT_FALSE(closed.empty()) << "the window was never drawn";

	// A click on "Options" opens its menu under the title, in a window of its own.
	Xdotool("mousemove " + std::to_string(left + 55) + " " + std::to_string(top + 10) + " click 1");
	ASSERT_TRUE(fScreen->WaitForChange(below, closed, 100)) << "the menu did not open";
	// Its first item, "Show Hints", is chosen by a click: the status line says so.
	Xdotool("mousemove " + std::to_string(left + 60) + " " + std::to_string(top + 30) + " click 1");
	EXPECT_TRUE(fScreen->WaitForChange(status, statusBefore)) << "the status line did not change after the menu item";
	const bool gone
		= !fScreen->WaitFor(below, [&](const std::vector<uint32_t>& shot) { return shot == closed; }).empty();
	EXPECT_TRUE(gone) << "the menu did not close";
}

TEST_F(GalleryX11Test, FileChosenInTheFilePanelByDoubleClicks)
{
	char folder[] = "/tmp/lxq-home-XXXXXX";
	ASSERT_NE(mkdtemp(folder), nullptr);
	std::string home = folder;
	ASSERT_EQ(mkdir((home + "/Folder").c_str(), 0700), 0);
	for (const char* file : {"/Folder/inner.txt", "/b.txt"})
		fclose(fopen((home + file).c_str(), "w"));
	Child gallery;
	std::string window = StartGallery(&gallery, {"HOME=" + home});
	ASSERT_FALSE(window.empty()) << "the gallery window did not appear";
	const int left = 1024 / 2 - 250;
	const int content = 768 / 3 - 185 + 20; // below the menu bar
	const ScreenArea status{left + 20, content + 228, 300, 16};
	std::vector<uint32_t> statusBefore = fScreen->Drawn(status);
	ASSERT_FALSE(statusBefore.empty()) << "the window was never drawn";

	// "Choose File..." in the "Menus and Files" box opens the panel on HOME.
	Xdotool("mousemove --window " + window + " 409 " + std::to_string(20 + 300 + 26) + " click 1");
	std::string panel = WaitForWindow("Gallery: Choose a File");
	ASSERT_FALSE(panel.empty()) << "the file panel did not appear";
	std::string geometry = Xdotool("getwindowgeometry " + panel);
	int x = 0;
	int y = 0;
	ASSERT_EQ(sscanf(geometry.c_str() + geometry.find("Position:"), "Position: %d,%d", &x, &y), 2) << geometry;
	// The list's rows start 52 pixels down; "Folder" is the first, then "b.txt".
	const ScreenArea rows{x + 12, y + 52, 200, 26};
	std::vector<uint32_t> listed = fScreen->Drawn(rows);
	ASSERT_FALSE(listed.empty()) << "the panel was never drawn";
	Xdotool("mousemove --window " + panel + " 40 58 click --repeat 2 --delay 120 1");
	// Inside, "inner.txt" is the only row. The first click alone changes the
	// rows too ("Folder" selected): the second row going blank is what says
	// that the double-click was one and the folder is listed.
	const ScreenArea secondRow{rows.x, rows.y + 14, rows.width, 12};
	const bool entered = !fScreen->WaitFor(secondRow, [](const std::vector<uint32_t>& shot) {
		return std::count(shot.begin(), shot.end(), shot[0]) == long(shot.size());
	}).empty();
	ASSERT_TRUE(entered) << "the folder was not entered";
	fScreen->Drawn(rows);
	Xdotool("mousemove --window " + panel + " 40 58 click --repeat 2 --delay 120 1");
	EXPECT_TRUE(fScreen->WaitForChange(status, statusBefore)) << "the gallery did not show the chosen file";
	EXPECT_TRUE(fScreen->WaitUntilHidden(uint32_t(std::stoul(panel)))) << "the panel stayed open";
	EXPECT_EQ(system(("rm -rf '" + home + "'").c_str()), 0);
}
