#pragma once

// TestDriver: drives the program's windows on the offscreen display, as a
// person would, from a test's thread.
//
// Input is posted to the windows exactly as the X11 display posts it, so
// windows run their real code on their own threads. Each input call waits
// (at most the driver's timeout) until the window has handled the input and
// redrawn, unless told not to; a call that returns false timed out, which
// usually means the window's thread is blocked (in an alert's Go, say).
//
// Windows are found by title and views by name; the driver locks a window
// (with a bound) whenever it reads one. The pointers it returns stay valid
// only while their windows live; a test keeps windows alive while it uses
// them. Everything here needs KIT_DISPLAY=offscreen in the environment
// before the first window is made.

#include <cairo.h>
#include <functional>
#include <string>
#include <vector>

#include "kit/app/Messenger.h"
#include "kit/interface/GraphicsDefs.h"
#include "kit/interface/Rect.h"

class BView;
class BWindow;

class TestDriver {
public:
	enum SyncMode { kWaitForWindow, kDoNotWait };

	explicit TestDriver(bigtime_t timeout = 5000000);

	// True when the process's display is the offscreen one.
	static bool IsOffscreen();

	bigtime_t Timeout() const { return fTimeout; }

	// Windows and views.
	std::vector<BWindow*> Windows() const; // every window that could be locked
	BWindow* FindWindow(const char* title) const; // null when there is none
	BWindow* WaitForWindow(const char* title) const; // null after the timeout
	bool WaitUntilGone(const char* title) const;
	bool IsShown(BWindow* window) const; // on the screen (not hidden)
	BView* FindView(BWindow* window, const char* name) const;

	// Waits until the window has handled every message posted before the
	// call, and the messages those made it post to itself, and drawn the
	// result.
	bool Sync(BWindow* window) const;
	// Waits until `condition` holds; false after the timeout. The condition
	// is checked now and again after each change the kit notes (a message a
	// looper delivered, a looper started or deleted, a change of the display:
	// see ChangeNotice), so it must depend only on such changes. State that a
	// plain thread or another process changes needs an event of its own (a
	// future, a pipe, inotify), or that thread calls ChangeNotice::Note().
	// The condition itself must not post to a looper or change the display:
	// it would wake itself at once, over and over.
	bool WaitFor(const std::function<bool()>& condition) const;

	// Input. Points are in the window's coordinates.
	bool Click(BWindow* window, BPoint where, int32 clicks = 1, SyncMode mode = kWaitForWindow) const;
	// Clicks the middle of the view.
	bool ClickView(BView* view, SyncMode mode = kWaitForWindow) const;
	bool ClickView(BWindow* window, const char* name, SyncMode mode = kWaitForWindow) const;
	bool Press(BWindow* window, BPoint where) const; // the button goes down and stays
	bool MoveTo(BWindow* window, BPoint where) const;
	bool Release(BWindow* window, BPoint where) const;
	// Turns the mouse wheel by `dy` notches (positive: down) over a point.
	bool Wheel(BWindow* window, BPoint where, float dy, float dx = 0) const;
	// Types UTF-8 text, one key per character.
	bool Type(BWindow* window, const char* text) const;
	// One key: a character or a special key's byte (B_TAB, B_ENTER, ...).
	bool Key(BWindow* window, char byte, uint32 modifiers = 0, SyncMode mode = kWaitForWindow) const;
	// Ctrl+key, the Command key on Linux.
	bool Shortcut(BWindow* window, char key, uint32 extraModifiers = 0) const;
	// F1 to F12.
	bool FunctionKey(BWindow* window, int32 number) const;

	// Menus, clicked as a person would: the title in the window's key menu
	// bar, then each label in the menu that opened. True when the last item
	// was chosen and the menus closed; a label that is missing or disabled
	// gives false, and the menus are closed with Escape.
	bool ChooseMenuItem(BWindow* window, const std::vector<std::string>& labels) const;
	// The same for the pop-up menu of a menu field, found by name.
	bool ChooseMenuFieldItem(BWindow* window, const char* fieldName, const char* label) const;
	// How many menus below the bar are open (0 when the menus are closed),
	// and the label of the selected item of the deepest one ("" for none).
	int32 CountOpenMenus(BWindow* window) const;
	std::string SelectedMenuItem(BWindow* window) const;

	// Reading views (with the window locked).
	std::string ViewText(BView* view) const; // string and text views; labels of controls and boxes
	int32 ControlValue(BView* view) const;
	bool IsEnabled(BView* view) const;
	bool HasFocus(BView* view) const;
	BRect WindowFrameOf(BView* view) const; // the view's frame in its window's coordinates

	// Alerts: the texts of the alerts shown, oldest first; pressing a button
	// of the newest one.
	std::vector<std::string> AlertTexts() const;
	bool WaitForAlert() const;
	bool PressAlertButton(int32 index) const;

	// Pixels of what the window shows.
	cairo_surface_t* Capture(BWindow* window) const; // a new RGB24 surface; the caller destroys it
	rgb_color PixelAt(BWindow* window, BPoint where) const;
	status_t WritePNG(BWindow* window, const char* path) const;

private:
	// Input goes where the display would send it: to the window that grabbed
	// it while menus are open, else to `window`. *posted is that window.
	bool PostMouse(BWindow* window, uint32 what, BPoint where, uint32 buttons, int32 clicks,
		BMessenger* posted = nullptr) const;
	bool PostKey(BWindow* window, const char* bytes, uint32 modifiers, int32 key = 0) const;
	bool SyncTarget(const BMessenger& target) const;
	bool ChooseInMenus(BWindow* window, BPoint barPoint, const std::vector<std::string>& path) const;
	BMessenger NewestAlert() const; // the newest shown alert; invalid when none

	bigtime_t fTimeout;
};
