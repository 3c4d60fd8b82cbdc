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

	// The id of the shown window with the title; "" after xdotool's bound.
	std::string WaitForWindow(const std::string& title)
	{
		// --sync makes xdotool wait for the window itself.
		std::string window = Xdotool("search --sync --onlyvisible --name '" + title + "'");
		return window.substr(0, window.find('\n'));
	}

	XvfbServer fServer;
	std::string fDisplay;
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
	auto box = [&] { return Screenshot(fDisplay, left + 188, top + 46, 20, 22); };
	std::vector<uint32_t> before = SettledShot(box);
	ASSERT_FALSE(before.empty()) << "the window was never drawn";
	Xdotool("mousemove --window " + window + " 196 " + std::to_string(56 + bar) + " click 1");
	bool changed = false;
	for (bigtime_t waited = 0; waited < kBound && !changed; waited += 50000) {
		snooze(50000);
		changed = Differences(before, box()) > 5;
	}
	EXPECT_TRUE(changed) << "the check mark did not appear";

	// The status line changes when the "Normal" button is pressed.
	auto status = [&] { return Screenshot(fDisplay, left + 20, top + 228, 300, 16); };
	std::vector<uint32_t> statusBefore = SettledShot(status);
	Xdotool("mousemove --window " + window + " 90 " + std::to_string(85 + bar) + " click 1");
	changed = false;
	for (bigtime_t waited = 0; waited < kBound && !changed; waited += 50000) {
		snooze(50000);
		changed = Differences(statusBefore, status()) > 20;
	}
	EXPECT_TRUE(changed) << "the status line did not change after the button";

	// Keys through the keyboard map: Enter presses the default button, and
	// Ctrl+N (Ctrl is the Command key) the shortcut of "Normal".
	for (const char* key : {"Return", "ctrl+n"}) {
		SCOPED_TRACE(key);
		std::vector<uint32_t> shown = SettledShot(status);
		Xdotool(std::string("key --window ") + window + " " + key);
		changed = false;
		for (bigtime_t waited = 0; waited < kBound && !changed; waited += 50000) {
			snooze(50000);
			changed = Differences(shown, status()) > 20;
		}
		EXPECT_TRUE(changed) << "the status line did not change after the key";
	}
}

TEST_F(GalleryX11Test, MenuOpenedAndItemChosenByClicks)
{
	Child gallery;
	std::string window = StartGallery(&gallery);
	ASSERT_FALSE(window.empty()) << "the gallery window did not appear";
	const int left = 1024 / 2 - 250;
	const int top = 768 / 3 - 185; // the window's top; the menu bar is 20 rows high
	auto below = [&] { return Screenshot(fDisplay, left + 40, top + 22, 80, 40); };
	auto status = [&] { return Screenshot(fDisplay, left + 20, top + 20 + 228, 300, 16); };
	std::vector<uint32_t> closed = SettledShot(below);
	std::vector<uint32_t> statusBefore = SettledShot(status);
	ASSERT_FALSE(closed.empty()) << "the window was never drawn";

	// A click on "Options" opens its menu under the title, in a window of its own.
	Xdotool("mousemove " + std::to_string(left + 55) + " " + std::to_string(top + 10) + " click 1");
	bool opened = false;
	for (bigtime_t waited = 0; waited < kBound && !opened; waited += 50000) {
		snooze(50000);
		opened = Differences(closed, below()) > 100;
	}
	ASSERT_TRUE(opened) << "the menu did not open";
	// Its first item, "Show Hints", is chosen by a click: the status line says so.
	Xdotool("mousemove " + std::to_string(left + 60) + " " + std::to_string(top + 30) + " click 1");
	bool changed = false;
	for (bigtime_t waited = 0; waited < kBound && !changed; waited += 50000) {
		snooze(50000);
		changed = Differences(statusBefore, status()) > 20;
	}
	EXPECT_TRUE(changed) << "the status line did not change after the menu item";
	bool gone = false;
	for (bigtime_t waited = 0; waited < kBound && !gone; waited += 50000) {
		snooze(50000);
		gone = Differences(closed, below()) == 0;
	}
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
	auto status = [&] { return Screenshot(fDisplay, left + 20, content + 228, 300, 16); };
	std::vector<uint32_t> statusBefore = SettledShot(status);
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
	auto rows = [&] { return Screenshot(fDisplay, x + 12, y + 52, 200, 26); };
	std::vector<uint32_t> listed = SettledShot(rows);
	ASSERT_FALSE(listed.empty()) << "the panel was never drawn";
	Xdotool("mousemove --window " + panel + " 40 58 click --repeat 2 --delay 120 1");
	ASSERT_TRUE(WaitForChange(listed, rows)) << "the folder was not entered";
	// Inside, "inner.txt" is the first row.
	SettledShot(rows);
	Xdotool("mousemove --window " + panel + " 40 58 click --repeat 2 --delay 120 1");
	EXPECT_TRUE(WaitForChange(statusBefore, status)) << "the gallery did not show the chosen file";
	bool hidden = false;
	for (bigtime_t waited = 0; waited < kBound && !hidden; waited += 100000) {
		hidden = Xdotool("search --onlyvisible --name 'Gallery: Choose a File'").empty();
		if (!hidden)
			snooze(100000);
	}
	EXPECT_TRUE(hidden) << "the panel stayed open";
	EXPECT_EQ(system(("rm -rf '" + home + "'").c_str()), 0);
}
