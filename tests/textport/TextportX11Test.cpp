// The running program checks the demo editor's text in place on a real X
// server, acting as a person would: Xvfb, the program and the demo editor
// as separate processes; "Check Spelling" chosen from the editor's Edit
// menu with xdotool; the replacements typed into the spelling dialog's
// "Replace With" field and Replace pressed; the editor's texts read back
// from its report. A screenshot with the highlighted word is written to
// <build>/textport-x11.png. Skipped, with a message, without Xvfb or
// xdotool or the bundled dictionary.

#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "tests/kit/interface/XvfbServer.h"
#include "tests/support/TempDictionary.h"

namespace {

// Lines of a child's output, read as they come, each wait bounded.
class LineReader {
public:
	explicit LineReader(int fd) : fFd(fd) {}
	~LineReader() { close(fFd); }

	// Reads until a line equals `wanted` (true) or the bound passes.
	bool WaitFor(const std::string& wanted)
	{
		for (;;) {
			for (; fNext < fLines.size(); fNext++) {
				if (fLines[fNext] == wanted) {
					fNext++;
					return true;
				}
			}
			if (!ReadMore())
				return false;
		}
	}
	// The next line that starts with `prefix`, or "" at the bound.
	std::string NextStartingWith(const std::string& prefix)
	{
		for (;;) {
			for (; fNext < fLines.size(); fNext++) {
				if (fLines[fNext].compare(0, prefix.size(), prefix) == 0)
					return fLines[fNext++];
			}
			if (!ReadMore())
				return "";
		}
	}
	std::string All() const
	{
		std::string all;
		for (const std::string& line : fLines)
			all += line + "\n";
		return all + fPartial;
	}

private:
	bool ReadMore()
	{
		pollfd wait = {fFd, POLLIN, 0};
		char buffer[4096];
		if (poll(&wait, 1, int(kBound / 1000)) != 1)
			return false;
		const ssize_t got = read(fFd, buffer, sizeof(buffer));
		if (got <= 0)
			return false;
		fPartial.append(buffer, size_t(got));
		for (size_t end; (end = fPartial.find('\n')) != std::string::npos;) {
			fLines.push_back(fPartial.substr(0, end));
			fPartial.erase(0, end + 1);
		}
		return true;
	}

	int fFd;
	std::vector<std::string> fLines;
	size_t fNext = 0;
	std::string fPartial;
};

// Writes the whole screen as a PNG.
bool WriteScreenshot(const std::string& display, const std::string& path)
{
	xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
	bool written = false;
	if (xcb_connection_has_error(connection) == 0) {
		xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
		const int width = screen->width_in_pixels;
		const int height = screen->height_in_pixels;
		xcb_get_image_reply_t* reply = xcb_get_image_reply(connection,
			xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, uint16_t(width),
				uint16_t(height), ~0u),
			nullptr);
		if (reply != nullptr && xcb_get_image_data_length(reply) >= width * height * 4) {
			cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
			unsigned char* pixels = cairo_image_surface_get_data(surface);
			const int stride = cairo_image_surface_get_stride(surface);
			for (int y = 0; y < height; y++)
				memcpy(pixels + y * stride, xcb_get_image_data(reply) + y * width * 4, size_t(width) * 4);
			cairo_surface_mark_dirty(surface);
			written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
			cairo_surface_destroy(surface);
		}
		free(reply);
	}
	xcb_disconnect(connection);
	return written;
}

class TextportX11Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		const std::string bin = std::string(LXQ_BINARY_DIR) + "/bin/";
		struct stat info;
		if (stat((bin + "English (American).lxqd").c_str(), &info) != 0)
			GTEST_SKIP() << "the bundled dictionary is not built: the program cannot start";
		if (RunCommand("command -v xdotool >/dev/null && echo yes") != "yes\n")
			GTEST_SKIP() << "xdotool is not installed: the X11 test cannot run";
		if (!server.Start())
			GTEST_SKIP() << "Xvfb could not be started: the X11 test cannot run";
		screen = std::make_unique<ScreenWatch>(server.Display());
		ASSERT_EQ(chmod(runtime.Path().c_str(), 0700), 0);
		ASSERT_TRUE(GiveOwnDictionary(bin + "English (American).lxqd", home.PathOf("data")));
		env = {"DISPLAY=" + server.Display(), "HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.PathOf("config"),
			"XDG_DATA_HOME=" + home.PathOf("data"), "XDG_RUNTIME_DIR=" + runtime.Path(),
			// The splash would take the activation while xdotool types.
			"LEXIQUETTE_NO_SPLASH=1"};
	}

	std::string Xdotool(const std::string& args)
	{
		return RunCommand("DISPLAY=" + server.Display() + " timeout 10 xdotool " + args + " 2>/dev/null");
	}

	// The id of the shown window whose name matches; "" after the bound.
	std::string WaitForWindow(const std::string& name)
	{
		const uint32_t window = screen->WaitForWindow(name);
		return window != 0 ? std::to_string(window) : "";
	}

	XvfbServer server;
	std::unique_ptr<ScreenWatch> screen;
	TempFolder home{"lxq-tp-home"};
	TempFolder runtime{"lxq-tp-run"};
	std::vector<std::string> env;
};

TEST_F(TextportX11Test, DemoEditorsTextIsCorrectedInPlaceFromItsMenu)
{
	const std::string bin = std::string(LXQ_BINARY_DIR) + "/bin/";
	Child program;
	ASSERT_TRUE(program.Start({bin + "lexiquette"}, env));
	const std::string dialog = WaitForWindow("^Lexiquette$");
	ASSERT_FALSE(dialog.empty()) << "the spelling dialog did not appear";

	int output[2];
	ASSERT_EQ(pipe(output), 0);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, output[1], 1);
	posix_spawn_file_actions_addclose(&actions, output[0]);
	Child demo;
	ASSERT_TRUE(demo.Start({bin + "textport-demo", "--report", "--subject", "Our cat", "--body",
							   "Teh cat sat on teh mat."},
		env, &actions));
	posix_spawn_file_actions_destroy(&actions);
	close(output[1]);
	LineReader report(output[0]);
	const std::string editor = WaitForWindow("^Textport Demo$");
	ASSERT_FALSE(editor.empty()) << "the demo editor did not appear";
	ASSERT_TRUE(report.WaitFor("menu Check Spelling")) << "the server was not found:\n" << report.All();
	const std::string menu = report.NextStartingWith("edit-menu ");
	ASSERT_FALSE(menu.empty()) << report.All();

	// Edit, then its one item just below the title. Should the menu not
	// have been up yet for the second click, the person clicks again.
	int x = 0;
	int y = 0;
	ASSERT_EQ(sscanf(menu.c_str(), "edit-menu %d %d", &x, &y), 2);
	bool sent = false;
	for (int attempt = 0; attempt < 3 && !sent; attempt++) {
		Xdotool("mousemove --window " + editor + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
		Xdotool("mousemove --window " + editor + " " + std::to_string(x + 20) + " " + std::to_string(y + 22)
			+ " click 1");
		sent = report.WaitFor("sent Btch");
	}
	ASSERT_TRUE(sent) << "Check Spelling was not chosen:\n" << report.All();

	// The first word is highlighted in the editor; the user types the
	// replacement and presses Replace, then the second, offered as "the".
	ASSERT_TRUE(report.WaitFor("BodyText set BackgroundHilite 23 3 on")) << report.All();
	EXPECT_TRUE(WriteScreenshot(server.Display(), std::string(LXQ_BINARY_DIR) + "/textport-x11.png"));
	const std::string replace = "mousemove --window " + dialog + " 445 132 click 1";
	Xdotool("type --window " + dialog + " The");
	Xdotool(replace);
	ASSERT_TRUE(report.WaitFor("BodyText set Text 20 3 \"The\"")) << report.All();
	ASSERT_TRUE(report.WaitFor("BodyText set BackgroundHilite 8 3 on")) << report.All();
	Xdotool("type --window " + dialog + " the");
	Xdotool(replace);
	ASSERT_TRUE(report.WaitFor("ended")) << report.All();
	EXPECT_TRUE(report.WaitFor("subject Our cat")) << report.All();
	EXPECT_TRUE(report.WaitFor("body The cat sat on the mat.")) << report.All();
}

} // namespace
