// The program on a real X server, used as a person would: xclip puts a
// sentence on the clipboard, xdotool chooses File > Check Clipboard and
// corrects each questioned word through the dialog, and xclip reads the
// corrected sentence back. A screenshot of the dialog showing its first
// problem is left in the build folder. Skipped, with a message, when Xvfb,
// xdotool, xclip or the bundled dictionary are missing.

#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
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
	}

	std::string X(const std::string& command)
	{
		return RunCommand("DISPLAY=" + fDisplay + " timeout 10 " + command + " 2>/dev/null");
	}

	XvfbServer fServer;
	std::string fDisplay;
	TempFolder fHome{"lxq-dialog-x11"};
};

TEST_F(SpellingDialogX11Test, ClipboardCorrectedWordByWordThroughTheDialog)
{
	Child program;
	ASSERT_TRUE(program.Start({BinaryFolder() + "/lexiquette"},
		{"DISPLAY=" + fDisplay, "HOME=" + fHome.Path(), "XDG_CONFIG_HOME=" + fHome.PathOf("config"),
			"XDG_DATA_HOME=" + fHome.PathOf("data"),
			// A roster of its own: a program running elsewhere would take the launch over.
			"XDG_RUNTIME_DIR=" + fHome.Path()}));
	// --sync makes xdotool wait for the window itself.
	std::string window = X("xdotool search --sync --onlyvisible --name '^Lexiquette$'");
	window = window.substr(0, window.find('\n'));
	ASSERT_FALSE(window.empty()) << "the spelling dialog did not appear";
	const std::string geometry = X("xdotool getwindowgeometry " + window);
	int left = 0;
	int top = 0;
	ASSERT_EQ(sscanf(geometry.c_str() + geometry.find("Position:"), "Position: %d,%d", &left, &top), 2) << geometry;

	// "Questioned Word" and "Replace With", and the part below the menu bar.
	auto fields = [&] { return Screenshot(fDisplay, left + 300, top + 45, 160, 75); };
	auto below = [&] { return Screenshot(fDisplay, left, top + 22, 140, 60); };
	std::vector<uint32_t> shown = SettledShot(fields);
	ASSERT_FALSE(shown.empty()) << "the dialog was never drawn";

	X("sh -c 'printf %s \"Teh quick brwon fox jumps ovr the lazzy dog.\" | xclip -selection clipboard -i "
	  ">/dev/null 2>&1'");
	const std::vector<uint32_t> closed = SettledShot(below);
	X("xdotool mousemove --window " + window + " 18 9 click 1");
	ASSERT_TRUE(WaitForChange(closed, below)) << "the File menu did not open";
	X("xdotool mousemove --window " + window + " 45 31 click 1");

	const struct {
		const char* typed;
	} words[] = {{"The"}, {"brown"}, {"over"}, {"lazy"}};
	bool first = true;
	for (const auto& word : words) {
		SCOPED_TRACE(word.typed);
		ASSERT_TRUE(WaitForChange(shown, fields)) << "the next problem was not shown";
		shown = SettledShot(fields);
		if (first) {
			const std::vector<uint32_t> dialog = SettledShot([&] { return Screenshot(fDisplay, left, top, 501, 301); });
			WritePng(dialog, 501, 301, BuildFolderPath("spelling-dialog-x11.png"));
			first = false;
		}
		// "Replace With" has the focus, all selected: typing replaces it.
		X(std::string("xdotool type --window ") + window + " " + word.typed);
		X("xdotool key --window " + window + " ctrl+r");
	}

	std::string corrected;
	for (bigtime_t waited = 0; waited < kBound; waited += 50000) {
		corrected = X("xclip -selection clipboard -o");
		if (corrected == "The quick brown fox jumps over the lazy dog.")
			break;
		snooze(50000);
	}
	EXPECT_EQ(corrected, "The quick brown fox jumps over the lazy dog.");
}

} // namespace
