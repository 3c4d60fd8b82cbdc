// The program on a real X server, with other X clients beside it: the test's
// own connection makes a window of another program, watches the focus and
// the drawing, and sends the program its signals. Skipped, with a message,
// when Xvfb, xdotool or the bundled dictionary are missing.

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include "kit/kernel/OS.h"
#include "tests/kit/interface/InterfaceTestSupport.h"
#include "tests/kit/interface/XvfbServer.h"
#include "tests/support/TempDictionary.h"

namespace {

constexpr const char* kSettingsFolder = "_LP_x-vnd.pellory-LXQE";

bool Exists(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

std::string ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

// An X client of the test's own: "another program" to the one under test.
class OtherClient {
public:
	explicit OtherClient(const std::string& display)
	{
		fConnection = xcb_connect(display.c_str(), nullptr);
		if (xcb_connection_has_error(fConnection) != 0)
			return;
		fRoot = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data->root;
		const xcb_query_extension_reply_t* damage = xcb_get_extension_data(fConnection, &xcb_damage_id);
		if (damage == nullptr || !damage->present)
			return;
		fDamageEvent = damage->first_event;
		free(xcb_damage_query_version_reply(fConnection, xcb_damage_query_version(fConnection, 1, 1), nullptr));
		fValid = true;
	}
	~OtherClient() { xcb_disconnect(fConnection); }
	OtherClient(const OtherClient&) = delete;
	OtherClient& operator=(const OtherClient&) = delete;

	bool Valid() const { return fValid; }

	// Focus changes of `window` are reported from now on, and every drawing into it.
	void Watch(uint32_t window)
	{
		const uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE;
		xcb_change_window_attributes(fConnection, window, XCB_CW_EVENT_MASK, &mask);
		xcb_damage_create(fConnection, xcb_generate_id(fConnection), window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
		xcb_flush(fConnection);
	}

	// A window of this client's, mapped; 0 when it did not appear.
	uint32_t MapWindow(int x, int y)
	{
		const uint32_t window = xcb_generate_id(fConnection);
		const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE;
		xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, window, fRoot, int16_t(x), int16_t(y), 100, 80, 0,
			XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
		xcb_map_window(fConnection, window);
		xcb_flush(fConnection);
		const bool mapped = WaitFor([window](const xcb_generic_event_t* event) {
			return (event->response_type & 0x7f) == XCB_MAP_NOTIFY
				&& reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window;
		});
		return mapped ? window : 0;
	}

	void Focus(uint32_t window)
	{
		xcb_set_input_focus(fConnection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
		xcb_flush(fConnection);
	}

	uint32_t Focused()
	{
		xcb_get_input_focus_reply_t* reply
			= xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), nullptr);
		const uint32_t focused = reply != nullptr ? reply->focus : 0;
		free(reply);
		return focused;
	}

	// Waits until `window` has the focus (a focus in reported for it, or
	// found there); false after kBound.
	bool WaitForFocus(uint32_t window)
	{
		if (Focused() == window)
			return true;
		return WaitFor([this, window](const xcb_generic_event_t* event) {
			return (event->response_type & 0x7f) == XCB_FOCUS_IN && Focused() == window;
		});
	}

	// Asks the program to redraw a small part of `window` and waits until it
	// has drawn it: the program does so only after every event that reached
	// it before, so whatever it did about those has reached the server by then.
	bool RoundTripThroughProgram(uint32_t window)
	{
		xcb_expose_event_t expose = {};
		expose.response_type = XCB_EXPOSE;
		expose.window = window;
		expose.x = 3;
		expose.y = 5;
		expose.width = 7;
		expose.height = 9;
		xcb_send_event(fConnection, 0, window, XCB_EVENT_MASK_EXPOSURE, reinterpret_cast<const char*>(&expose));
		xcb_flush(fConnection);
		// The drawing of that rectangle, not any other drawing still on its way.
		return WaitFor([this, &expose](const xcb_generic_event_t* event) {
			if (event->response_type != fDamageEvent + XCB_DAMAGE_NOTIFY)
				return false;
			const xcb_rectangle_t area = reinterpret_cast<const xcb_damage_notify_event_t*>(event)->area;
			return area.x == expose.x && area.y == expose.y && area.width == expose.width
				&& area.height == expose.height;
		});
	}

private:
	bool WaitFor(const std::function<bool(const xcb_generic_event_t*)>& accept)
	{
		return WaitForEvent(fConnection, accept, system_time() + kBound);
	}

	xcb_connection_t* fConnection = nullptr;
	uint32_t fRoot = 0;
	uint8_t fDamageEvent = 0;
	bool fValid = false;
};

class ProgramX11Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (RunCommand("command -v xdotool >/dev/null && echo yes") != "yes\n")
			GTEST_SKIP() << "xdotool is not installed: the X11 test cannot run";
		if (!Exists(BuildFolderPath("bin/lexiquette")) || !Exists(BuildFolderPath("bin/English (American).lxqd")))
			GTEST_SKIP() << "the program or its bundled dictionary was not built";
		if (!fServer.Start())
			GTEST_SKIP() << "Xvfb could not be started: the X11 test cannot run";
		fDisplay = fServer.Display();
		fScreen = std::make_unique<ScreenWatch>(fDisplay);
		fOther = std::make_unique<OtherClient>(fDisplay);
		if (!fScreen->Valid() || !fOther->Valid())
			GTEST_SKIP() << "the X server lacks DAMAGE: the X11 test cannot see what changes";
		ASSERT_EQ(mkdir(fHome.PathOf("config").c_str(), 0700), 0);
		ASSERT_TRUE(GiveOwnDictionary(BuildFolderPath("bin/English (American).lxqd"), fHome.PathOf("data")));
	}

	bool Start()
	{
		return fProgram.Start({BuildFolderPath("bin/lexiquette")},
			{"DISPLAY=" + fDisplay, "HOME=" + fHome.Path(), "XDG_CONFIG_HOME=" + fHome.PathOf("config"),
				"XDG_DATA_HOME=" + fHome.PathOf("data"),
				// A roster of its own: a program running elsewhere would take the launch over.
				"XDG_RUNTIME_DIR=" + fHome.Path(), "LEXIQUETTE_NO_SPLASH=1"});
	}

	std::string X(const std::string& command)
	{
		return RunCommand("DISPLAY=" + fDisplay + " timeout 10 " + command + " 2>/dev/null");
	}

	std::string SettingsFile() const { return fHome.PathOf("config") + "/" + kSettingsFolder + "/settings"; }

	XvfbServer fServer;
	std::string fDisplay;
	std::unique_ptr<ScreenWatch> fScreen;
	std::unique_ptr<OtherClient> fOther;
	TempFolder fHome{"lxq-program-x11"};
	Child fProgram;
};

// Logging out sends the program TERM: an alert of the start-up that waits
// for a press does not hold the end up, and the settings are saved.
TEST_F(ProgramX11Test, SignalWhileAStartUpAlertWaitsEndsTheProgramInOrder)
{
	// A damaged settings file: the start-up tells the user in an alert.
	const std::string folder = fHome.PathOf("config") + "/" + kSettingsFolder;
	ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
	std::ofstream(SettingsFile(), std::ios::binary) << "xyz";
	ASSERT_TRUE(Start());
	ASSERT_NE(fScreen->WaitForWindow("^Message$"), 0u) << "the damaged settings were not told";

	ASSERT_EQ(kill(fProgram.Pid(), SIGTERM), 0);
	int status = 0;
	ASSERT_TRUE(fProgram.WaitForExit(&status)) << "TERM did not end the program";
	ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
	EXPECT_EQ(WEXITSTATUS(status), 0);
	const std::string saved = ReadFile(SettingsFile());
	EXPECT_GT(saved.size(), 8u) << "the settings were not saved";
	EXPECT_EQ(ReadFile(SettingsFile() + ".damaged"), "xyz");
}

// The About window stays in front of the program's own windows, and leaves
// the focus to another program that takes it.
TEST_F(ProgramX11Test, AboutWindowTakesTheFocusBackOnlyFromTheProgramsOwnWindows)
{
	ASSERT_TRUE(Start());
	const uint32_t dialog = fScreen->WaitForWindow("^Lexiquette$");
	ASSERT_NE(dialog, 0u) << "the spelling dialog did not appear";
	const std::string window = std::to_string(dialog);
	std::string geometry = X("xdotool getwindowgeometry " + window);
	int left = 0;
	int top = 0;
	ASSERT_EQ(sscanf(geometry.c_str() + geometry.find("Position:"), "Position: %d,%d", &left, &top), 2) << geometry;
	// Info > About, by the keys once the File menu is open: Left goes round
	// to the last menu, Enter chooses its first item.
	const ScreenArea below{left, top + 22, 140, 60};
	const std::vector<uint32_t> closed = fScreen->Drawn(below);
	X("xdotool mousemove --window " + window + " 18 9 click 1");
	ASSERT_TRUE(fScreen->WaitForChange(below, closed)) << "the File menu did not open";
	X("xdotool key Left Return");
	const uint32_t about = fScreen->WaitForWindow("^About Lexiquette$");
	ASSERT_NE(about, 0u) << "the About window did not appear";
	fOther->Watch(about);
	ASSERT_TRUE(fOther->WaitForFocus(about)) << "the About window did not take the focus";

	// The program's own dialog: the About window takes the focus back.
	fOther->Focus(dialog);
	EXPECT_TRUE(fOther->WaitForFocus(about)) << "the About window let the dialog keep the focus";

	// Another program's window takes the focus and keeps it.
	const uint32_t other = fOther->MapWindow(left + 520, top);
	ASSERT_NE(other, 0u);
	fOther->Focus(other);
	ASSERT_TRUE(fOther->WaitForFocus(other));
	ASSERT_TRUE(fOther->RoundTripThroughProgram(about)) << "the About window did not redraw";
	EXPECT_EQ(fOther->Focused(), other) << "the About window took the focus from another program";

	// A click into the dialog, back in the program, brings the About window
	// to the front again.
	X("xdotool mousemove --window " + window + " 100 150 click 1");
	EXPECT_TRUE(fOther->WaitForFocus(about)) << "the About window stayed behind";
}

} // namespace
