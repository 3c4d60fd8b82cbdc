#pragma once

// The display behind the interface kit: one per process, opened on first use.
//
// KIT_DISPLAY=offscreen selects the offscreen display (a fixed 1024 by 768
// screen in memory, for tests); otherwise DISPLAY selects X11. Without either
// there is no display and Open fails with a text saying so.
//
// A window of the kit is known to the display by an id. The display reports
// what happens to the window (mouse, keys, resizes, moves, activation,
// exposure, the close box) as messages posted to the window's messenger:
// it never takes a window's lock and never calls into a window, so a window
// that blocks cannot freeze the display or the other windows.
//
// Messages posted (fields in parentheses; points in the window's coordinates):
//   B_MOUSE_DOWN ("when" int64, "where" point, "buttons", "modifiers", "clicks" int32)
//   B_MOUSE_UP, B_MOUSE_MOVED ("when", "where", "buttons", "modifiers")
//   B_MOUSE_WHEEL_CHANGED ("when", "where", "be:wheel_delta_x", "be:wheel_delta_y"
//     float: notches, positive down and right)
//   B_KEY_DOWN, B_KEY_UP ("when", "bytes" string, "byte" int8 per byte, "key",
//     "modifiers", "raw_char" int32); for F1 to F12 "bytes" is B_FUNCTION_KEY
//     and "key" B_F1_KEY to B_F12_KEY
//   B_MODIFIERS_CHANGED ("when", "modifiers", "be:old_modifiers"): a modifier
//     key alone went down or up
//   B_WINDOW_RESIZED ("width", "height" float: Width() and Height() of the new bounds)
//   B_WINDOW_MOVED ("where" point, the content's top left on the screen)
//   B_WINDOW_ACTIVATED ("active" bool)
//   kMsgExposed ("rect" rect): the area must be presented again
//   B_QUIT_REQUESTED: the close box was pressed
//
// Thread safety: every call may be made from any thread. Present is made by
// the window's own thread with its back buffer, which the display only reads
// during the call.

#include <cairo.h>
#include <string>

#include "kit/app/Messenger.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/Rect.h"

enum : uint32 {
	kMsgExposed = FourCC("_EXP"),
};

// Kit use: a window flag for the windows that show open menus: no border,
// no focus, placed by the program alone (override-redirect on X11).
enum : uint32 {
	kWindowFlagMenu = 0x40000000u,
};

class DisplayBackend {
public:
	struct WindowSpec {
		BRect frame; // content area on the screen
		std::string title;
		window_type type = B_TITLED_WINDOW;
		uint32 flags = 0;
		BMessenger target;
	};

	virtual ~DisplayBackend() = default;

	// The process's display; null when none can be opened, with the reason in
	// *error (when given).
	static DisplayBackend* Open(std::string* error = nullptr);

	virtual const char* Name() const = 0;
	virtual BRect ScreenFrame() = 0;

	virtual int32 CreateWindow(const WindowSpec& spec) = 0;
	virtual void DestroyWindow(int32 id) = 0;
	virtual void SetTitle(int32 id, const char* title) = 0;
	virtual void ShowWindow(int32 id) = 0;
	virtual void HideWindow(int32 id) = 0;
	virtual void ActivateWindow(int32 id) = 0;
	// Moves the content's top left to `where` on the screen.
	virtual void MoveWindow(int32 id, BPoint where) = 0;
	// Gives the content width + 1 by height + 1 pixels and posts one
	// B_WINDOW_RESIZED for it; a size the window already has posts nothing.
	virtual void ResizeWindow(int32 id, float width, float height) = 0;
	// The sizes (Width() and Height()) the user may give the window.
	virtual void SetSizeLimits(int32, float /*minWidth*/, float /*maxWidth*/, float /*minHeight*/,
		float /*maxHeight*/)
	{
	}

	// Shows `area` (window coordinates) of `buffer`, an RGB24 image surface as
	// large as the window.
	virtual void Present(int32 id, cairo_surface_t* buffer, BRect area) = 0;

	// The pointer's position in the window's coordinates and the buttons held.
	virtual void GetPointer(int32 id, BPoint* where, uint32* buttons) = 0;

	virtual void Beep() {}

	// While menus are open their window takes all of the pointer and the
	// keyboard: every input event goes to it, in its coordinates, wherever
	// the pointer is. Ungrab gives the input back.
	virtual void GrabInput(int32 id) = 0;
	virtual void UngrabInput(int32 id) = 0;

	// Pixels of a surface whose Width() or Height() is `extent` (never less than one).
	static int PixelExtent(float extent);

protected:
	// What both backends do alike: copy `area` of `buffer` onto `target`
	// (Present), and post the window events they report.
	static void CopyArea(cairo_surface_t* target, cairo_surface_t* buffer, BRect area);
	static void PostResized(const BMessenger& target, float width, float height);
	static void PostMoved(const BMessenger& target, BPoint where);
	// A window that loses the activation is told whether it went to another
	// window of the program (`toOwnWindow`).
	static void PostActivated(const BMessenger& target, bool active, bool toOwnWindow = false);
};
