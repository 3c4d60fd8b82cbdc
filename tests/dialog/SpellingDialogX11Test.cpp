// The program on a real X server, used as a person would: xclip puts a
// sentence on the clipboard, xdotool chooses File > Check Clipboard and
// corrects each questioned word through the dialog, and xclip reads the
// corrected sentence back. A screenshot of the dialog showing its first
// problem is left in the build folder. Skipped, with a message, when Xvfb,
// xdotool, xclip or the bundled dictionary are missing.

#include <algorithm>
#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "kit/kernel/OS.h"
#include "tests/kit/interface/InterfaceTestSupport.h"
#include "tests/kit/interface/XvfbServer.h"
#include "tests/support/TempDictionary.h"

namespace {

std::string BinaryFolder()
{
	return BuildFolderPath("bin");
}

bool Exists(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

void WritePng(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path)
{
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
	cairo_surface_flush(surface);
	unsigned char* data = cairo_image_surface_get_data(surface);
	const int stride = cairo_image_surface_get_stride(surface);
	for (int y = 0; y < height; y++)
		memcpy(data + y * stride, pixels.data() + size_t(y) * size_t(width), size_t(width) * 4);
	cairo_surface_mark_dirty(surface);
	cairo_surface_write_to_png(surface, path.c_str());
	cairo_surface_destroy(surface);
}

class SpellingDialogX11Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (RunCommand("command -v xdotool >/dev/null && command -v xclip >/dev/null && echo yes") != "yes\n")
			GTEST_SKIP() << "xdotool or xclip is not installed: the X11 test cannot run";
		if (!Exists(BinaryFolder() + "/lexiquette") || !Exists(BinaryFolder() + "/English (American).lxqd"))
			GTEST_SKIP() << "the program or its bundled dictionary was not built";
		if (!fServer.Start())
			GTEST_SKIP() << "Xvfb could not be started: the X11 test cannot run";
		fDisplay = fServer.Display();
		fScreen = std::make_unique<ScreenWatch>(fDisplay);
		fClipboard = std::make_unique<ClipboardWatch>(fDisplay);
		if (!fScreen->Valid() || !fClipboard->Valid())
			GTEST_SKIP() << "the X server lacks DAMAGE or XFixes: the X11 test cannot see what changes";
		ASSERT_TRUE(GiveOwnDictionary(BinaryFolder() + "/English (American).lxqd", fHome.PathOf("data")));
	}

	std::string X(const std::string& command)
	{
		return RunCommand("DISPLAY=" + fDisplay + " timeout 10 " + command + " 2>/dev/null");
	}

	XvfbServer fServer;
	std::string fDisplay;
	std::unique_ptr<ScreenWatch> fScreen;
	std::unique_ptr<ClipboardWatch> fClipboard;
	TempFolder fHome{"lxq-dialog-x11"};
};

TEST_F(SpellingDialogX11Test, ClipboardCorrectedWordByWordThroughTheDialog)
{
	Child program;
	ASSERT_TRUE(program.Start({BinaryFolder() + "/lexiquette"},
		{"DISPLAY=" + fDisplay, "HOME=" + fHome.Path(), "XDG_CONFIG_HOME=" + fHome.PathOf("config"),
			"XDG_DATA_HOME=" + fHome.PathOf("data"),
			// A roster of its own: a program running elsewhere would take the launch over.
			"XDG_RUNTIME_DIR=" + fHome.Path(),
			// The splash would take the activation while xdotool types.
			"LEXIQUETTE_NO_SPLASH=1"}));
	const uint32_t shownWindow = fScreen->WaitForWindow("^Lexiquette$");
	ASSERT_NE(shownWindow, 0u) << "the spelling dialog did not appear";
	const std::string window = std::to_string(shownWindow);
	const std::string geometry = X("xdotool getwindowgeometry " + window);
	int left = 0;
	int top = 0;
	ASSERT_EQ(sscanf(geometry.c_str() + geometry.find("Position:"), "Position: %d,%d", &left, &top), 2) << geometry;

	// "Questioned Word", "Replace With", and the part below the menu bar.
	const ScreenArea questioned{left + 300, top + 45, 160, 30};
	const ScreenArea replacement{left + 300, top + 90, 160, 30};
	const ScreenArea below{left, top + 22, 140, 60};
	std::vector<uint32_t> asked = fScreen->Drawn(questioned);
	ASSERT_FALSE(asked.empty()) << "the dialog was never drawn";
	// The replacement is offered all selected, in the text views' selection
	// colour; typing takes the selection away.
	auto offered = [](const std::vector<uint32_t>& shot) { return std::count(shot.begin(), shot.end(), 0xb0ccea) > 20; };

	// xclip leaves a process in the background that owns the clipboard; it
	// may take it only after the command has returned.
	const uint32_t before = fClipboard->Owner();
	X("sh -c 'printf %s \"Teh quick brwon fox jumps ovr the lazzy dog.\" | xclip -selection clipboard -i "
	  ">/dev/null 2>&1'");
	ASSERT_TRUE(fClipboard->WaitForOwnerOtherThan(before)) << "xclip did not take the clipboard";
	const std::vector<uint32_t> closed = fScreen->Drawn(below);
	X("xdotool mousemove --window " + window + " 18 9 click 1");
	ASSERT_TRUE(fScreen->WaitForChange(below, closed)) << "the File menu did not open";
	X("xdotool mousemove --window " + window + " 45 31 click 1");

	const struct {
		const char* typed;
	} words[] = {{"The"}, {"brown"}, {"over"}, {"lazy"}};
	bool first = true;
	for (const auto& word : words) {
		SCOPED_TRACE(word.typed);
		// The keys go to the next problem only once it is shown with its
		// replacement offered: the question comes first, the guesses last.
		ASSERT_TRUE(fScreen->WaitForChange(questioned, asked)) << "the next problem was not shown";
		ASSERT_FALSE(fScreen->WaitFor(replacement, offered).empty()) << "no replacement was offered";
		asked = fScreen->Drawn(questioned);
		if (first) {
			const std::vector<uint32_t> dialog = fScreen->Drawn({left, top, 501, 301});
			WritePng(dialog, 501, 301, BuildFolderPath("spelling-dialog-x11.png"));
			first = false;
		}
		// "Replace With" has the focus, all selected: typing replaces it.
		X(std::string("xdotool type --window ") + window + " " + word.typed);
		X("xdotool key --window " + window + " ctrl+r");
	}

	// The program writes the clipboard by taking it anew.
	std::string corrected;
	fClipboard->WaitFor([&] {
		corrected = X("xclip -selection clipboard -o");
		return corrected == "The quick brown fox jumps over the lazy dog.";
	});
	EXPECT_EQ(corrected, "The quick brown fox jumps over the lazy dog.");
}

TEST_F(SpellingDialogX11Test, SplashGoesByItselfAndAboutFromTheInfoMenuStaysUntilOK)
{
	Child program;
	ASSERT_TRUE(program.Start({BinaryFolder() + "/lexiquette"},
		{"DISPLAY=" + fDisplay, "HOME=" + fHome.Path(), "XDG_CONFIG_HOME=" + fHome.PathOf("config"),
			"XDG_DATA_HOME=" + fHome.PathOf("data"), "XDG_RUNTIME_DIR=" + fHome.Path()}));
	const uint32_t splash = fScreen->WaitForWindow("^About Lexiquette$");
	ASSERT_NE(splash, 0u) << "no splash at start-up";
	ASSERT_TRUE(fScreen->WaitUntilHidden(splash)) << "the splash did not go by itself";

	const uint32_t dialog = fScreen->WaitForWindow("^Lexiquette$");
	ASSERT_NE(dialog, 0u) << "the spelling dialog did not appear";
	const std::string window = std::to_string(dialog);
	auto position = [&](const std::string& id, int* left, int* top) {
		const std::string geometry = X("xdotool getwindowgeometry " + id);
		return sscanf(geometry.c_str() + geometry.find("Position:"), "Position: %d,%d", left, top) == 2;
	};
	int left = 0;
	int top = 0;
	ASSERT_TRUE(position(window, &left, &top));
	// Info is the third title of the menu bar; "About Lexiquette..." its first item.
	const ScreenArea menus{left + 100, top, 200, 60};
	const std::vector<uint32_t> closed = fScreen->Drawn(menus);
	ASSERT_FALSE(closed.empty()) << "the dialog was never drawn";
	X("xdotool mousemove --window " + window + " 127 9 click 1");
	ASSERT_TRUE(fScreen->WaitForChange(menus, closed)) << "the Info menu did not open";
	X("xdotool mousemove --window " + window + " 150 31 click 1");
	const uint32_t shown = fScreen->WaitForWindow("^About Lexiquette$");
	ASSERT_NE(shown, 0u) << "the About window did not appear";
	const std::string about = std::to_string(shown);
	ASSERT_TRUE(position(about, &left, &top));
	const std::vector<uint32_t> drawn = fScreen->Drawn({left, top, 401, 216});
	ASSERT_FALSE(drawn.empty()) << "the About window was never drawn";
	WritePng(drawn, 401, 216, BuildFolderPath("about-window.png"));

	// It stays until OK, where a splash would have gone by now.
	X("xdotool mousemove --window " + about + " 320 180 click 1");
	EXPECT_TRUE(fScreen->WaitUntilHidden(shown)) << "OK did not close the About window";
}

} // namespace
