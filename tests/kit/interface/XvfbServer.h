#pragma once

// An Xvfb server of the test's own, and child processes to run against it.
// Every wait on another process is bounded by kBound.

#include <cstdint>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <vector>
#include <xcb/xcb.h>

#include "kit/kernel/OS.h"


constexpr bigtime_t kBound = 10000000; // for each wait on another process

// A child process with its own environment additions; killed on destruction.
class Child {
public:
	// The environment is ours without DISPLAY and KIT_DISPLAY, plus `env`
	// (whose variables replace ours of the same names).
	bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
		posix_spawn_file_actions_t* actions = nullptr);
	~Child();
	// True once the child has ended (it is then reaped, never signalled).
	bool Exited();
	pid_t Pid() const { return fPid; }
	// Waits until the child ends (kBound at most) and reaps it; false when
	// it is still running.
	bool WaitForExit(int* status);

private:
	pid_t fPid = -1;
};

// Runs a shell command to its end (bounded by `timeout` in the command) and gives its output.
std::string RunCommand(const std::string& command);

// Copies the dictionary file `bundled` into the dictionaries folder of the
// data folder `dataHome`, where the program looks first. Every program
// started on the bundled dictionary itself would share it with the other
// tests' programs, and one that finds it held by another writer tells the
// user in an alert before it shows its dialog. False when it cannot copy.
bool GiveOwnDictionary(const std::string& bundled, const std::string& dataHome);

class XvfbServer {
public:
	// Starts Xvfb on a free display number; false when it cannot run.
	bool Start();
	const std::string& Display() const { return fDisplay; }

private:
	std::unique_ptr<Child> fXvfb;
	std::string fDisplay;
};

// The root window's pixels in a rectangle, as 0xRRGGBB values; empty when
// they cannot be read.
std::vector<uint32_t> Screenshot(const std::string& display, int x, int y, int width, int height);

// Pixels that differ between two shots of the same rectangle (-1 when the
// sizes differ).
int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

// Reads the events of `connection` until `accept` takes one (true) or the
// deadline passes (false); an event is freed once `accept` has seen it.
bool WaitForEvent(
	xcb_connection_t* connection, const std::function<bool(const xcb_generic_event_t*)>& accept, bigtime_t deadline);

// A rectangle of the screen, in root window coordinates.
struct ScreenArea {
	int x = 0;
	int y = 0;
	int width = 0;
	int height = 0;
};

// What happens on the screen of a display, seen through an X connection of
// the watcher's own: DAMAGE on the root window reports drawing in every
// window on it, and SubstructureNotify on the root the mapping and unmapping
// of top-level windows. Every wait below ends on those events (or on the
// state they report having been reached already); kBound only ends a wait
// for something that never happens. Made before the program under test
// starts, so nothing it does is missed.
class ScreenWatch {
public:
	explicit ScreenWatch(const std::string& display);
	~ScreenWatch();
	ScreenWatch(const ScreenWatch&) = delete;
	ScreenWatch& operator=(const ScreenWatch&) = delete;

	// False when the server cannot be reached or lacks DAMAGE.
	bool Valid() const { return fDamage != 0; }

	// The area's pixels as 0xRRGGBB values; empty when they cannot be read.
	std::vector<uint32_t> Shot(const ScreenArea& area);
	// The first shot of the area that `wanted` accepts; empty after kBound.
	std::vector<uint32_t> WaitFor(
		const ScreenArea& area, const std::function<bool(const std::vector<uint32_t>&)>& wanted);
	// A shot of the area once it shows more than one colour (its window has
	// drawn) and nothing was drawn into it between the shot and a later round
	// trip to the server; empty after kBound.
	std::vector<uint32_t> Drawn(const ScreenArea& area);
	// Waits for the area to differ from `before` in more than `atLeast` pixels.
	bool WaitForChange(const ScreenArea& area, const std::vector<uint32_t>& before, int atLeast = 20);

	// The id of a viewable top-level window whose title matches the regular
	// expression, once there is one; 0 after kBound.
	uint32_t WaitForWindow(const std::string& title);
	// Waits until the window is unmapped or destroyed.
	bool WaitUntilHidden(uint32_t window);

private:
	bool Damages(const xcb_generic_event_t* event, const ScreenArea& area) const;
	std::string Title(uint32_t window);

	xcb_connection_t* fConnection = nullptr;
	uint32_t fRoot = 0;
	uint32_t fDamage = 0;
	uint8_t fDamageEvent = 0;
};

// Changes of the CLIPBOARD selection's owner on a display, reported by
// XFixes to a connection of the watcher's own. Made before the change it
// waits for is started.
class ClipboardWatch {
public:
	explicit ClipboardWatch(const std::string& display);
	~ClipboardWatch();
	ClipboardWatch(const ClipboardWatch&) = delete;
	ClipboardWatch& operator=(const ClipboardWatch&) = delete;

	// False when the server cannot be reached or lacks XFixes.
	bool Valid() const { return fValid; }
	// The window that owns the clipboard now; 0 for none.
	uint32_t Owner();
	// Waits until `ready` holds, trying it now and after every change of the
	// clipboard's owner (a program writing the clipboard takes it anew);
	// false after kBound.
	bool WaitFor(const std::function<bool()>& ready);
	// Waits until a window other than `previous` owns the clipboard.
	bool WaitForOwnerOtherThan(uint32_t previous);

private:
	xcb_connection_t* fConnection = nullptr;
	uint32_t fClipboard = 0;
	uint8_t fOwnerEvent = 0;
	bool fValid = false;
};
