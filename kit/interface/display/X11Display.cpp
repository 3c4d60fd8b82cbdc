/*
 * Connects to an X server through xcb, keeps a table of windows under int32 ids and turns server
 * events into messages for each window's target. Connect runs Init, which prepares the visual, the
 * keyboard state and the atoms and then, as its last step, starts a detached thread that reads
 * events. Calls from the windows' side look a window up by id and the event handlers look it up by
 * X id, both under fLock, which guards the table. Round trips to the server are made outside that
 * lock. Stored sizes are pixel counts, while posted sizes are one less, so a window 640 pixels
 * wide is reported as 639.
 */
#include "kit/interface/display/X11Display.h"

#include "kit/interface/display/OwnedPointers.h"

#include <algorithm>
#include <cairo-xcb.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include "kit/app/Message.h"
#include "kit/interface/GeometryFields.h"
#include "kit/kernel/OS.h"

namespace {

// Structure notify brings the configure and map events that HandleEvent relies on. Client messages
// and mapping changes arrive without being selected.
constexpr uint32 kEventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY
	| XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
	| XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;

// ICCCM WM_SIZE_HINTS flags.
constexpr uint32 kUSPosition = 1;
// Together with kUSPosition the two size bits make a flags word of 1 + 16 + 32 = 49.
constexpr uint32 kPMinSize = 16;
constexpr uint32 kPMaxSize = 32;

// Control and Alt (Mod1) each also set B_COMMAND_KEY, so either one works as the Command key. With
// both down the result holds all three bits, and HandleKey has to allow for that when one of them
// is released.
uint32 ModifiersFromState(uint16 state)
{
	uint32 modifiers = 0;
	if ((state & XCB_MOD_MASK_SHIFT) != 0)
		modifiers |= B_SHIFT_KEY;
	if ((state & XCB_MOD_MASK_LOCK) != 0)
		modifiers |= B_CAPS_LOCK;
	if ((state & XCB_MOD_MASK_CONTROL) != 0)
		modifiers |= B_COMMAND_KEY | B_CONTROL_KEY;
	if ((state & XCB_MOD_MASK_1) != 0)
		modifiers |= B_COMMAND_KEY | B_OPTION_KEY;
	return modifiers;
}

// X numbers the middle button 2 and the right button 3, so masks 2 and 3 map crosswise to tertiary
// and secondary.
uint32 ButtonsFromState(uint16 state)
{
	uint32 buttons = 0;
	if ((state & XCB_BUTTON_MASK_1) != 0)
		buttons |= B_PRIMARY_MOUSE_BUTTON;
	if ((state & XCB_BUTTON_MASK_3) != 0)
		buttons |= B_SECONDARY_MOUSE_BUTTON;
	if ((state & XCB_BUTTON_MASK_2) != 0)
		buttons |= B_TERTIARY_MOUSE_BUTTON;
	return buttons;
}

// Takes a button number from an event, not a mask. The 0 for other numbers is what sends
// HandleButton on to the wheel.
uint32 ButtonBit(int button)
{
	switch (button) {
	case 1:
		return B_PRIMARY_MOUSE_BUTTON;
	case 2:
		return B_TERTIARY_MOUSE_BUTTON;
	case 3:
		return B_SECONDARY_MOUSE_BUTTON;
	default:
		return 0;
	}
}

// The byte a special key gives, or 0 for keys that type characters.
char SpecialKeyByte(xkb_keysym_t sym)
{
	switch (sym) {
	case XKB_KEY_BackSpace:
		return B_BACKSPACE;
	case XKB_KEY_Tab:
	// Shift+Tab usually arrives as ISO_Left_Tab. It gives the same byte as Tab, and the receiver
	// tells them apart by the Shift modifier.
	case XKB_KEY_ISO_Left_Tab:
		return B_TAB;
	case XKB_KEY_Return:
	case XKB_KEY_KP_Enter:
		return B_ENTER;
	case XKB_KEY_Escape:
		return B_ESCAPE;
	case XKB_KEY_Left:
	case XKB_KEY_KP_Left:
		return B_LEFT_ARROW;
	case XKB_KEY_Right:
	case XKB_KEY_KP_Right:
		return B_RIGHT_ARROW;
	case XKB_KEY_Up:
	case XKB_KEY_KP_Up:
		return B_UP_ARROW;
	case XKB_KEY_Down:
	case XKB_KEY_KP_Down:
		return B_DOWN_ARROW;
	case XKB_KEY_Delete:
	case XKB_KEY_KP_Delete:
		return B_DELETE;
	case XKB_KEY_Home:
	case XKB_KEY_KP_Home:
		return B_HOME;
	case XKB_KEY_End:
	case XKB_KEY_KP_End:
		return B_END;
	case XKB_KEY_Prior:
	case XKB_KEY_KP_Prior:
		return B_PAGE_UP;
	case XKB_KEY_Next:
	case XKB_KEY_KP_Next:
		return B_PAGE_DOWN;
	case XKB_KEY_Insert:
	case XKB_KEY_KP_Insert:
		return B_INSERT;
	default:
		// F1 to F12 share one byte here. HandleKey puts the number of the key in the "key" field.
		if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12)
			return B_FUNCTION_KEY;
		return 0;
	}
}

// The modifier bits a modifier key gives, or 0 for other keys.
uint32 ModifierKeyBits(xkb_keysym_t sym)
{
	switch (sym) {
	case XKB_KEY_Shift_L:
	case XKB_KEY_Shift_R:
		return B_SHIFT_KEY;
	case XKB_KEY_Control_L:
	case XKB_KEY_Control_R:
		return B_COMMAND_KEY | B_CONTROL_KEY;
	case XKB_KEY_Alt_L:
	case XKB_KEY_Alt_R:
	// Meta counts as Alt, so both give the same bits as Mod1 does in ModifiersFromState.
	case XKB_KEY_Meta_L:
	case XKB_KEY_Meta_R:
		return B_COMMAND_KEY | B_OPTION_KEY;
	default:
		return 0;
	}
}

} // namespace

// Returns null on failure with the reason in *error. Init writes through that pointer untested, so
// it must not be null.
X11Display* X11Display::Connect(std::string* error)
{
	X11Display* display = new X11Display();
	if (!display->Init(error)) {
		delete display;
		return nullptr;
	}
	return display;
}

// Init can give up at several points, so each pointer is tested before it is released. The
// connection goes last, after the keyboard objects that were read through it.
X11Display::~X11Display()
{
	// The display lives as long as the process; this only runs when Init fails.
	if (fComposeState != nullptr)
		xkb_compose_state_unref(fComposeState);
	if (fComposeTable != nullptr)
		xkb_compose_table_unref(fComposeTable);
	if (fXkbState != nullptr)
		xkb_state_unref(fXkbState);
	if (fKeymap != nullptr)
		xkb_keymap_unref(fKeymap);
	if (fXkbContext != nullptr)
		xkb_context_unref(fXkbContext);
	if (fConnection != nullptr)
		xcb_disconnect(fConnection);
}

bool X11Display::Init(std::string* error)
{
	int screenNumber = 0;
	fConnection = xcb_connect(nullptr, &screenNumber);
	// xcb_connect reports failure through a connection in an error state, so testing the pointer
	// alone would miss an unreachable server.
	if (fConnection == nullptr || xcb_connection_has_error(fConnection) != 0) {
		const char* name = getenv("DISPLAY");
		*error = std::string("Cannot open the display ") + (name != nullptr ? name : "");
		return false;
	}
	xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(fConnection));
	// Steps to the screen named in the display string: screen number 1 takes one step from the
	// first screen to the second.
	for (int i = 0; i < screenNumber && screens.rem > 0; i++)
		xcb_screen_next(&screens);
	fScreen = screens.data;
	if (fScreen == nullptr) {
		*error = "The display has no screen";
		return false;
	}
	// Windows are created with the root's visual, and cairo must draw with the same one, so the
	// visual's full description is looked up by its id.
	for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(fScreen); depths.rem > 0;
		 xcb_depth_next(&depths)) {
		for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(depths.data); v.rem > 0; xcb_visualtype_next(&v)) {
			if (v.data->visual_id == fScreen->root_visual)
				fVisual = v.data;
		}
	}
	if (fVisual == nullptr || fScreen->root_depth < 24) {
		*error = "The display needs a true-colour visual of 24 bits";
		return false;
	}

	// The extension has to be set up on this connection before the device and keymap calls below
	// can use it.
	if (xkb_x11_setup_xkb_extension(fConnection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
			XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 0) {
		*error = "The display has no keyboard extension (XKB)";
		return false;
	}
	fXkbContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
	int32_t device = xkb_x11_get_core_keyboard_device_id(fConnection);
	// Each step runs only if the one before it succeeded, so the single test of fXkbState below
	// catches a failed context, device or keymap as well.
	if (fXkbContext != nullptr && device >= 0)
		fKeymap = xkb_x11_keymap_new_from_device(fXkbContext, fConnection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
	if (fKeymap != nullptr)
		fXkbState = xkb_x11_state_new_from_device(fKeymap, fConnection, device);
	if (fXkbState == nullptr) {
		*error = "Cannot read the display's keyboard map";
		return false;
	}
	// The usual locale order: LC_ALL, LC_CTYPE, LANG, then "C". An empty variable counts as unset,
	// so an empty LC_ALL with LANG=de_DE.UTF-8 still ends at the German locale.
	const char* locale = getenv("LC_ALL");
	if (locale == nullptr || locale[0] == '\0')
		locale = getenv("LC_CTYPE");
	if (locale == nullptr || locale[0] == '\0')
		locale = getenv("LANG");
	if (locale == nullptr || locale[0] == '\0')
		locale = "C";
	// A missing table is not an error. fComposeState then stays null and Compose lets each key
	// through unchanged.
	fComposeTable = xkb_compose_table_new_from_locale(fXkbContext, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
	if (fComposeTable != nullptr)
		fComposeState = xkb_compose_state_new(fComposeTable, XKB_COMPOSE_STATE_NO_FLAGS);

	// Each atom costs a round trip, so they are fetched once here. The event thread compares
	// client messages with fProtocols and fDeleteWindow, which must therefore be set before it
	// starts.
	fProtocols = Atom("WM_PROTOCOLS");
	fDeleteWindow = Atom("WM_DELETE_WINDOW");
	fNetWmName = Atom("_NET_WM_NAME");
	fUtf8String = Atom("UTF8_STRING");
	fNetWmWindowType = Atom("_NET_WM_WINDOW_TYPE");
	fNetWmWindowTypeDialog = Atom("_NET_WM_WINDOW_TYPE_DIALOG");
	fNetWmState = Atom("_NET_WM_STATE");
	fNetWmStateModal = Atom("_NET_WM_STATE_MODAL");
	fNetActiveWindow = Atom("_NET_ACTIVE_WINDOW");
	fNetWmWindowTypePopupMenu = Atom("_NET_WM_WINDOW_TYPE_POPUP_MENU");
	// Must stay last: the thread reads the fields set above without a lock. Nothing joins it, so
	// the object may not be deleted from here on.
	std::thread(&X11Display::EventLoop, this).detach();
	return true;
}

// The 0 asks the server to create the name if it does not know it yet. A failed request gives
// XCB_ATOM_NONE.
xcb_atom_t X11Display::Atom(const char* name)
{
	XcbReply<xcb_intern_atom_reply_t> reply(
		xcb_intern_atom_reply(fConnection, xcb_intern_atom(fConnection, 0, uint16(strlen(name)), name), nullptr));
	return reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

BRect X11Display::ScreenFrame()
{
	// The right and bottom edges are inclusive: a 1920 by 1080 screen gives (0, 0, 1919, 1079).
	return BRect(0, 0, fScreen->width_in_pixels - 1, fScreen->height_in_pixels - 1);
}

// The caller must hold fLock and may use the pointer only while holding it, because DestroyWindow
// erases entries from other threads.
X11Display::Window* X11Display::Find(int32 id)
{
	auto it = fWindows.find(id);
	return it != fWindows.end() ? &it->second : nullptr;
}

// Needs fLock like Find. *id is written only when a window matches, so callers must test the
// result before reading it.
X11Display::Window* X11Display::FindByXid(xcb_window_t xid, int32* id)
{
	for (auto& [key, window] : fWindows) {
		if (window.xid == xid) {
			*id = key;
			return &window;
		}
	}
	return nullptr;
}

void X11Display::SetSizeHints(const Window& window)
{
	// The property is 18 words of 32 bits. Slots 1 and 2 hold the position, 5 and 6 the minimum
	// size, 7 and 8 the maximum; slots left at 0 have no flag set for them.
	uint32 hints[18] = {};
	hints[0] = kUSPosition;
	hints[1] = uint32(window.x);
	hints[2] = uint32(window.y);
	hints[0] |= kPMinSize | kPMaxSize;
	hints[5] = uint32(window.minWidth);
	hints[6] = uint32(window.minHeight);
	hints[7] = uint32(window.maxWidth);
	hints[8] = uint32(window.maxHeight);
	// A fixed direction is expressed by making minimum and maximum equal to the current size. The
	// hints therefore depend on width and height and must be written again when the program
	// resizes the window, or the window manager would hold it to the old size.
	if ((window.flags & (B_NOT_RESIZABLE | B_NOT_H_RESIZABLE)) != 0)
		hints[5] = hints[7] = uint32(window.width);
	if ((window.flags & (B_NOT_RESIZABLE | B_NOT_V_RESIZABLE)) != 0)
		hints[6] = hints[8] = uint32(window.height);
	xcb_atom_t normalHints = XCB_ATOM_WM_NORMAL_HINTS;
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window.xid, normalHints, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
		hints);
}

int32 X11Display::CreateWindow(const WindowSpec& spec)
{
	Window window;
	window.target = spec.target;
	window.flags = spec.flags;
	window.x = int(std::lround(spec.frame.left));
	window.y = int(std::lround(spec.frame.top));
	window.width = PixelExtent(spec.frame.Width());
	window.height = PixelExtent(spec.frame.Height());
	window.xid = xcb_generate_id(fConnection);
	bool menu = (spec.flags & kWindowFlagMenu) != 0;
	// Value order follows the bits: back pixel, override-redirect, save-under, event mask.
	uint32 values[4] = {fScreen->white_pixel, 1, 1, kEventMask};
	uint32 mask = XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK;
	// The server reads one value for each bit in the mask. An ordinary window sets two bits, so
	// the event mask has to move to the second slot; a menu sets four and uses the array as it
	// stands.
	if (!menu) {
		values[1] = kEventMask;
	} else {
		// Override-redirect keeps the window manager from placing or framing the menu. Save-under
		// hints that the server may keep the covered pixels.
		mask |= XCB_CW_OVERRIDE_REDIRECT | XCB_CW_SAVE_UNDER;
	}
	xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, window.xid, fScreen->root, int16(window.x), int16(window.y),
		uint16(window.width), uint16(window.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, fScreen->root_visual, mask,
		values);
	// Announcing WM_DELETE_WINDOW makes the window manager send a client message when the user
	// closes the window, instead of cutting off the connection.
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window.xid, fProtocols, XCB_ATOM_ATOM, 32, 1, &fDeleteWindow);
	if (menu) {
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window.xid, fNetWmWindowType, XCB_ATOM_ATOM, 32, 1,
			&fNetWmWindowTypePopupMenu);
	}
	// Written before the window is mapped, since window managers read the type and the initial
	// state at that point.
	if (spec.type == B_MODAL_WINDOW) {
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window.xid, fNetWmWindowType, XCB_ATOM_ATOM, 32, 1,
			&fNetWmWindowTypeDialog);
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window.xid, fNetWmState, XCB_ATOM_ATOM, 32, 1,
			&fNetWmStateModal);
	}
	SetSizeHints(window);
	window.surface.reset(cairo_xcb_surface_create(fConnection, window.xid, fVisual, window.width, window.height));
	int32 id;
	{
		// The lock covers just the table entry and ends before SetTitle, which takes the same
		// non-recursive mutex and would otherwise deadlock.
		std::lock_guard<std::mutex> lock(fLock);
		id = fNextId++;
		fWindows[id] = std::move(window);
	}
	SetTitle(id, spec.title.c_str());
	xcb_flush(fConnection);
	return id;
}

void X11Display::DestroyWindow(int32 id)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return;
	// The surface draws on the X window, so it is released while that window still exists.
	window->surface.reset();
	xcb_destroy_window(fConnection, window->xid);
	xcb_flush(fConnection);
	fWindows.erase(id);
}

void X11Display::SetTitle(int32 id, const char* title)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr || title == nullptr)
		return;
	uint32 length = uint32(strlen(title));
	// The title is stored twice: WM_NAME for managers that know only the old property,
	// _NET_WM_NAME for those that read UTF-8. The length is in bytes without the closing zero.
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window->xid, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, length,
		title);
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window->xid, fNetWmName, fUtf8String, 8, length, title);
	xcb_flush(fConnection);
}

void X11Display::ShowWindow(int32 id)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return;
	// The server refuses the focus to a window that is not yet viewable, so the wish is only noted
	// here and carried out when the map event arrives.
	window->focusWhenMapped = (window->flags & B_AVOID_FOCUS) == 0;
	xcb_map_window(fConnection, window->xid);
	xcb_flush(fConnection);
}

void X11Display::HideWindow(int32 id)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return;
	xcb_unmap_window(fConnection, window->xid);
	xcb_flush(fConnection);
}

void X11Display::ActivateWindow(int32 id)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return;
	// A window manager raises and focuses the window on _NET_ACTIVE_WINDOW
	// (from an application: source 1); without one, the raise and the focus
	// are asked for directly.
	xcb_client_message_event_t message = {};
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = window->xid;
	message.type = fNetActiveWindow;
	message.data.data32[0] = 1;
	message.data.data32[1] = XCB_CURRENT_TIME;
	// Window managers select these events on the root window, so the request is sent there and not
	// to the window itself.
	xcb_send_event(fConnection, 0, fScreen->root,
		XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
		reinterpret_cast<const char*>(&message));
	uint32 above = XCB_STACK_MODE_ABOVE;
	xcb_configure_window(fConnection, window->xid, XCB_CONFIG_WINDOW_STACK_MODE, &above);
	xcb_set_input_focus(fConnection, XCB_INPUT_FOCUS_POINTER_ROOT, window->xid, XCB_CURRENT_TIME);
	xcb_flush(fConnection);
}

void X11Display::MoveWindow(int32 id, BPoint where)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return;
	window->x = int(std::lround(where.x));
	window->y = int(std::lround(where.y));
	// Positions may be negative, for example on a monitor to the left, so they are kept signed.
	int32 values[2] = {window->x, window->y};
	xcb_configure_window(fConnection, window->xid, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
	SetSizeHints(*window);
	xcb_flush(fConnection);
	// The new position is already stored, so the configure event this move causes finds nothing
	// changed and posts no second message, unless the window ended up elsewhere.
	PostMoved(window->target, where);
}

void X11Display::ResizeWindow(int32 id, float width, float height)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return;
	int w = PixelExtent(width);
	int h = PixelExtent(height);
	// An unchanged size ends here, without a request and without a message.
	if (w == window->width && h == window->height)
		return;
	// Stored before the server answers, so that HandleConfigure sees an equal size and does not
	// post the same resize again.
	window->width = w;
	window->height = h;
	SetSizeHints(*window);
	uint32 values[2] = {uint32(w), uint32(h)};
	xcb_configure_window(fConnection, window->xid, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
	cairo_xcb_surface_set_size(window->surface.get(), w, h);
	xcb_flush(fConnection);
	PostResized(window->target, float(w - 1), float(h - 1));
}

void X11Display::SetSizeLimits(int32 id, float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return;
	// Limits stay between 1 pixel and 32767, the largest signed 16-bit value.
	auto pixels = [](float extent) { return std::clamp(PixelExtent(extent), 1, 32767); };
	window->minWidth = pixels(minWidth);
	// A maximum below the minimum is raised to it: pixel limits of 400 and 300 both become 400.
	// The window's present size is not touched.
	window->maxWidth = std::max(window->minWidth, pixels(maxWidth));
	window->minHeight = pixels(minHeight);
	window->maxHeight = std::max(window->minHeight, pixels(maxHeight));
	SetSizeHints(*window);
	xcb_flush(fConnection);
}

void X11Display::Present(int32 id, cairo_surface_t* buffer, BRect area)
{
	// Held during the copy so that the event thread cannot resize the surface, nor another thread
	// destroy the window, halfway through.
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr || buffer == nullptr)
		return;
	CopyArea(window->surface.get(), buffer, area);
	xcb_flush(fConnection);
}

void X11Display::GetPointer(int32 id, BPoint* where, uint32* buttons)
{
	xcb_window_t xid = 0;
	{
		// Only the X id is copied under the lock, so the round trip below does not hold up other
		// windows. If the window goes in between, the query gives no reply and no buttons are
		// reported.
		std::lock_guard<std::mutex> lock(fLock);
		if (Window* window = Find(id))
			xid = window->xid;
	}
	BPoint point;
	uint32 held = 0;
	if (xid != 0) {
		XcbReply<xcb_query_pointer_reply_t> reply(
			xcb_query_pointer_reply(fConnection, xcb_query_pointer(fConnection, xid), nullptr));
		if (reply != nullptr) {
			point.Set(reply->win_x, reply->win_y);
			held = ButtonsFromState(reply->mask);
		}
	}
	if (where != nullptr)
		*where = point;
	if (buttons != nullptr)
		*buttons = held;
}

void X11Display::Beep()
{
	xcb_bell(fConnection, 0);
	xcb_flush(fConnection);
}

void X11Display::GrabInput(int32 id)
{
	xcb_window_t xid = 0;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (Window* window = Find(id))
			xid = window->xid;
	}
	if (xid == 0)
		return;
	// Without owner events everything is reported to the grabbing window.
	// A refused grab (another client holds one) leaves the menus working,
	// only without closing on clicks elsewhere.
	constexpr uint16 kPointerMask
		= XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
	// Both grabs are sent before either reply is awaited, which saves waiting for the server
	// twice.
	xcb_grab_pointer_cookie_t pointer = xcb_grab_pointer(fConnection, 0, xid, kPointerMask, XCB_GRAB_MODE_ASYNC,
		XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
	xcb_grab_keyboard_cookie_t keyboard
		= xcb_grab_keyboard(fConnection, 0, xid, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
	// The results are not used, but collecting the replies sends the requests off and keeps the
	// answers from piling up in xcb's queue.
	XcbReply<xcb_grab_pointer_reply_t>(xcb_grab_pointer_reply(fConnection, pointer, nullptr));
	XcbReply<xcb_grab_keyboard_reply_t>(xcb_grab_keyboard_reply(fConnection, keyboard, nullptr));
}

// The id is not needed, as a grab belongs to the connection and not to one window.
void X11Display::UngrabInput(int32)
{
	xcb_ungrab_pointer(fConnection, XCB_CURRENT_TIME);
	xcb_ungrab_keyboard(fConnection, XCB_CURRENT_TIME);
	xcb_flush(fConnection);
}

// Runs on the thread started by Init, handling one event at a time. xcb_wait_for_event returns
// null once the connection is broken, which ends the loop and the thread.
void X11Display::EventLoop()
{
	// xcb_wait_for_event, not poll() on the socket: the windows' threads make
	// round trips (presenting, pointer queries) that may read events into
	// xcb's queue, after which the socket shows nothing to read.
	while (XcbReply<xcb_generic_event_t> event{xcb_wait_for_event(fConnection)})
		HandleEvent(event.get());
}

void X11Display::HandleEvent(xcb_generic_event_t* event)
{
	// The top bit marks events sent by another client. Clearing it treats them like the server's
	// own: a sent client message arrives as 161 and becomes 33. Errors have type 0 and fall
	// through to the default.
	uint8 type = event->response_type & 0x7f;
	switch (type) {
	case XCB_BUTTON_PRESS:
	case XCB_BUTTON_RELEASE:
		HandleButton(reinterpret_cast<xcb_button_press_event_t*>(event), type == XCB_BUTTON_PRESS);
		break;
	case XCB_MOTION_NOTIFY:
		HandleMotion(reinterpret_cast<xcb_motion_notify_event_t*>(event));
		break;
	case XCB_KEY_PRESS:
	case XCB_KEY_RELEASE:
		HandleKey(reinterpret_cast<xcb_key_press_event_t*>(event), type == XCB_KEY_PRESS);
		break;
	case XCB_CONFIGURE_NOTIFY:
		HandleConfigure(reinterpret_cast<xcb_configure_notify_event_t*>(event));
		break;
	case XCB_EXPOSE: {
		auto* expose = reinterpret_cast<xcb_expose_event_t*>(event);
		std::lock_guard<std::mutex> lock(fLock);
		int32 id;
		if (Window* window = FindByXid(expose->window, &id)) {
			// The rectangle is inclusive: x 10 with width 20 covers 10 to 29.
			BMessage message(kMsgExposed);
			AddRect(&message, "rect",
				BRect(expose->x, expose->y, expose->x + expose->width - 1, expose->y + expose->height - 1));
			window->target.SendMessage(&message);
		}
		break;
	}
	case XCB_MAP_NOTIFY: {
		auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
		std::lock_guard<std::mutex> lock(fLock);
		int32 id;
		Window* window = FindByXid(map->window, &id);
		if (window != nullptr && window->focusWhenMapped) {
			// Cleared so that a later map that ShowWindow did not ask for, such as restoring a
			// minimised window, does not take the focus.
			window->focusWhenMapped = false;
			xcb_set_input_focus(fConnection, XCB_INPUT_FOCUS_POINTER_ROOT, window->xid, XCB_CURRENT_TIME);
			xcb_flush(fConnection);
		}
		break;
	}
	case XCB_FOCUS_IN:
	case XCB_FOCUS_OUT: {
		auto* focus = reinterpret_cast<xcb_focus_in_event_t*>(event);
		// Grabs, including the one GrabInput makes for menus, cause focus events although the
		// focus has not really moved. Passing them on would deactivate a window whenever its menu
		// opens.
		if (focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB
			|| focus->detail == XCB_NOTIFY_DETAIL_POINTER)
			break;
		// The server has moved the focus by the time it reports the focus
		// out: where it is now tells whether another of our windows took it.
		xcb_window_t focused = XCB_NONE;
		if (type == XCB_FOCUS_OUT) {
			// This round trip comes before the lock is taken, so the windows' threads are not kept
			// waiting for the server.
			xcb_get_input_focus_reply_t* reply
				= xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), nullptr);
			if (reply != nullptr)
				focused = reply->focus;
			free(reply);
		}
		std::lock_guard<std::mutex> lock(fLock);
		int32 id;
		if (Window* window = FindByXid(focus->event, &id)) {
			int32 focusedId;
			// If the focus has already come back to this same window, it does not count as having
			// gone to another one. Without a reply focused stays XCB_NONE, which matches no
			// window.
			const bool toOwnWindow = focused != focus->event && FindByXid(focused, &focusedId) != nullptr;
			PostActivated(window->target, type == XCB_FOCUS_IN, toOwnWindow);
		}
		break;
	}
	case XCB_CLIENT_MESSAGE: {
		auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
		if (client->type != fProtocols || client->data.data32[0] != fDeleteWindow)
			break;
		std::lock_guard<std::mutex> lock(fLock);
		int32 id;
		Window* window = FindByXid(client->window, &id);
		// A window marked B_NOT_CLOSABLE ignores the request; others are merely asked to quit and
		// stay open until their own code acts.
		if (window != nullptr && (window->flags & B_NOT_CLOSABLE) == 0)
			window->target.SendMessage(B_QUIT_REQUESTED);
		break;
	}
	case XCB_MAPPING_NOTIFY:
		ReloadKeymap();
		break;
	default:
		break;
	}
}

// Tells whether two presses are close enough to count as one run of clicks. Event times are in
// milliseconds; the reading times and the interval are in microseconds.
bool PressesWithin(xcb_timestamp_t earlier, bigtime_t earlierRead, xcb_timestamp_t later, bigtime_t laterRead,
	bigtime_t interval)
{
	// The server's times say when the presses were made; when they were read
	// depends on how busy the program was. A synthetic event may carry no
	// time (CurrentTime, 0): then only the reading times are left.
	if (earlier == XCB_CURRENT_TIME || later == XCB_CURRENT_TIME)
		return laterRead - earlierRead <= interval;
	// Unsigned subtraction stays right across the wrap: from 0xFFFFFF00 to 0x00000100 gives 512
	// ms.
	const uint32 apart = later - earlier; // the times wrap after 49.7 days
	// Widened to 64 bits before multiplying, because the microseconds would overflow 32 bits after
	// little more than an hour.
	return bigtime_t(apart) * 1000 <= interval;
}

void X11Display::HandleButton(xcb_button_press_event_t* event, bool press)
{
	uint32 bit = ButtonBit(event->detail);
	if (bit == 0) {
		// A wheel step arrives as a press and a release; counting the press alone gives one
		// message for each step.
		if (press)
			HandleWheel(event);
		return;
	}
	std::lock_guard<std::mutex> lock(fLock);
	int32 id;
	Window* window = FindByXid(event->event, &id);
	if (window == nullptr)
		return;
	// The event's state describes the buttons just before the event, so the button itself has to
	// be added on a press and removed on a release.
	uint32 buttons = ButtonsFromState(event->state);
	buttons = press ? (buttons | bit) : (buttons & ~bit);
	BMessage message(press ? B_MOUSE_DOWN : B_MOUSE_UP);
	bigtime_t now = system_time();
	message.AddInt64("when", now);
	AddPoint(&message, "where", BPoint(event->event_x, event->event_y));
	message.AddInt32("buttons", int32(buttons));
	message.AddInt32("modifiers", int32(ModifiersFromState(event->state)));
	if (press) {
		bigtime_t interval = 0;
		get_click_speed(&interval);
		// The run goes on if the same button was pressed within the interval since the previous
		// press, not since the first. With 500000 microseconds, presses at 1000, 1300 and 2500 ms
		// count 1, 2 and 1.
		if (window->lastPressButton == event->detail && PressesWithin(window->lastPressTime, window->lastPressRead,
				event->time, now, interval))
			window->clicks++;
		else
			window->clicks = 1;
		window->lastPressTime = event->time;
		window->lastPressRead = now;
		window->lastPressButton = event->detail;
		message.AddInt32("clicks", window->clicks);
	}
	window->target.SendMessage(&message);
}

// Each press is one whole step, with up and left negative. Higher button numbers are dropped
// without a message.
void X11Display::HandleWheel(xcb_button_press_event_t* event)
{
	// Buttons 4 and 5 turn the wheel up and down, 6 and 7 left and right.
	float dx = 0;
	float dy = 0;
	switch (event->detail) {
	case 4:
		dy = -1;
		break;
	case 5:
		dy = 1;
		break;
	case 6:
		dx = -1;
		break;
	case 7:
		dx = 1;
		break;
	default:
		return;
	}
	std::lock_guard<std::mutex> lock(fLock);
	int32 id;
	Window* window = FindByXid(event->event, &id);
	if (window == nullptr)
		return;
	BMessage message(B_MOUSE_WHEEL_CHANGED);
	message.AddInt64("when", system_time());
	AddPoint(&message, "where", BPoint(event->event_x, event->event_y));
	message.AddFloat("be:wheel_delta_x", dx);
	message.AddFloat("be:wheel_delta_y", dy);
	window->target.SendMessage(&message);
}

void X11Display::HandleMotion(xcb_motion_notify_event_t* event)
{
	std::lock_guard<std::mutex> lock(fLock);
	int32 id;
	Window* window = FindByXid(event->event, &id);
	if (window == nullptr)
		return;
	// During a grab the position is still relative to the grabbing window, so it may lie outside
	// it or be negative.
	BMessage message(B_MOUSE_MOVED);
	message.AddInt64("when", system_time());
	AddPoint(&message, "where", BPoint(event->event_x, event->event_y));
	message.AddInt32("buttons", int32(ButtonsFromState(event->state)));
	message.AddInt32("modifiers", int32(ModifiersFromState(event->state)));
	window->target.SendMessage(&message);
}

// Tries the key in a fixed order: modifier keys, then Compose, then special keys, then ordinary
// text. The xkb and Compose states are used without fLock because after Init only the event thread
// touches them.
void X11Display::HandleKey(xcb_key_press_event_t* event, bool press)
{
	// The core event's state gives the modifiers and the group at the time of
	// the key, which is all the translation needs.
	xkb_state_update_mask(fXkbState, event->state & 0xff, 0, 0, 0, 0, (event->state >> 13) & 3);
	// The state above was split into eight modifier bits and a two-bit layout group: 0x2004 gives
	// modifier mask 4 (Control) and group 1.
	xkb_keysym_t sym = xkb_state_key_get_one_sym(fXkbState, event->detail);
	uint32 modifiers = ModifiersFromState(event->state);
	if (uint32 bits = ModifierKeyBits(sym)) {
		// The state predates the key, so the key's own bits are applied here. With Control and Alt
		// down, releasing Control also strips B_COMMAND_KEY, which the next test restores because
		// Alt still stands for it.
		uint32 now = press ? (modifiers | bits) : (modifiers & ~bits);
		if ((now & (B_CONTROL_KEY | B_OPTION_KEY)) != 0)
			now |= B_COMMAND_KEY; // the other Command key is still down
		PostModifiersChanged(event, now, modifiers);
		return;
	}
	char bytes[16] = {};
	bool composed = false;
	// Releases and Command shortcuts are kept away from Compose, or one keystroke would be fed
	// twice and shortcuts would disturb a half-typed sequence.
	if (press && (modifiers & B_COMMAND_KEY) == 0) {
		if (!Compose(sym, bytes, sizeof(bytes)))
			return;
		// Compose leaves the zeroed buffer alone unless a sequence was completed, so a first byte
		// that is not zero means finished text.
		composed = bytes[0] != '\0';
	}
	if (composed) {
		// The characters of a finished dead-key or Compose sequence.
	} else if (char special = SpecialKeyByte(sym)) {
		bytes[0] = special;
	} else if ((modifiers & B_COMMAND_KEY) != 0) {
		// Command combinations carry the character itself, not a control code.
		xkb_keysym_to_utf8(sym, bytes, sizeof(bytes));
	} else {
		xkb_state_key_get_utf8(fXkbState, event->detail, bytes, sizeof(bytes));
	}
	if (bytes[0] == '\0')
		return; // a modifier key alone
	std::lock_guard<std::mutex> lock(fLock);
	int32 id;
	Window* window = FindByXid(event->event, &id);
	if (window == nullptr)
		return;
	BMessage message(press ? B_KEY_DOWN : B_KEY_UP);
	message.AddInt64("when", system_time());
	message.AddString("bytes", bytes);
	// One "byte" field for each UTF-8 byte: é gives one "bytes" string but two "byte" values, 0xC3
	// and 0xA9.
	for (size_t i = 0; bytes[i] != '\0'; i++)
		message.AddInt8("byte", int8(bytes[i]));
	// The symbol is tested as well, since the byte alone does not prove a function key. F5 then
	// reports B_F1_KEY + 4, while other keys report the X keycode.
	bool function = bytes[0] == B_FUNCTION_KEY && bytes[1] == '\0' && sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12;
	message.AddInt32("key", function ? int32(B_F1_KEY + int32(sym - XKB_KEY_F1)) : int32(event->detail));
	message.AddInt32("modifiers", int32(modifiers));
	// Going through uint8 keeps bytes above 127 positive: 0xC3 becomes 195 and not -61.
	message.AddInt32("raw_char", int32(uint8(bytes[0])));
	window->target.SendMessage(&message);
}

// Takes fLock itself, so HandleKey must call it before taking the lock.
void X11Display::PostModifiersChanged(xcb_key_press_event_t* event, uint32 modifiers, uint32 old)
{
	std::lock_guard<std::mutex> lock(fLock);
	int32 id;
	Window* window = FindByXid(event->event, &id);
	if (window == nullptr)
		return;
	BMessage message(B_MODIFIERS_CHANGED);
	message.AddInt64("when", system_time());
	message.AddInt32("modifiers", int32(modifiers));
	message.AddInt32("be:old_modifiers", int32(old));
	window->target.SendMessage(&message);
}

void X11Display::ReloadKeymap()
{
	// Another program changed the keyboard map (a layout switch, or a tool
	// that maps a key for a character it types).
	int32_t device = xkb_x11_get_core_keyboard_device_id(fConnection);
	if (device < 0)
		return;
	// The new map and state are built beside the old ones and swapped in only when both exist, so
	// a failure leaves the keyboard working with the previous map.
	xkb_keymap* keymap = xkb_x11_keymap_new_from_device(fXkbContext, fConnection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
	if (keymap == nullptr)
		return;
	xkb_state* state = xkb_x11_state_new_from_device(keymap, fConnection, device);
	if (state == nullptr) {
		xkb_keymap_unref(keymap);
		return;
	}
	xkb_state_unref(fXkbState);
	xkb_keymap_unref(fKeymap);
	fKeymap = keymap;
	fXkbState = state;
}

// Returns false when the key is used up by a sequence and must not be reported, true when
// HandleKey should go on. A dead acute returns false; the e after it writes é and returns true.
bool X11Display::Compose(xkb_keysym_t sym, char* bytes, size_t size)
{
	// Without a compose table, or for a symbol the sequence ignores, such as a modifier, the key
	// passes through.
	if (fComposeState == nullptr || xkb_compose_state_feed(fComposeState, sym) != XKB_COMPOSE_FEED_ACCEPTED)
		return true;
	switch (xkb_compose_state_get_status(fComposeState)) {
	case XKB_COMPOSE_COMPOSING:
		return false;
	case XKB_COMPOSE_COMPOSED:
		xkb_compose_state_get_utf8(fComposeState, bytes, size);
		// Reset after reading the text, so that the next key starts a new sequence.
		xkb_compose_state_reset(fComposeState);
		return bytes[0] != '\0';
	// The key that breaks off a sequence is dropped along with it.
	case XKB_COMPOSE_CANCELLED:
		xkb_compose_state_reset(fComposeState);
		return false;
	case XKB_COMPOSE_NOTHING:
	default:
		return true;
	}
}

void X11Display::HandleConfigure(xcb_configure_notify_event_t* event)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		int32 id;
		Window* window = FindByXid(event->window, &id);
		if (window == nullptr)
			return;
		// Resizes made through ResizeWindow are already stored and stop here, so what gets posted
		// are changes made from outside, such as the user dragging an edge.
		if (event->width != window->width || event->height != window->height) {
			window->width = event->width;
			window->height = event->height;
			cairo_xcb_surface_set_size(window->surface.get(), window->width, window->height);
			PostResized(window->target, float(window->width - 1), float(window->height - 1));
		}
	}
	// Under a window manager the event's position is relative to the frame.
	// The round trip is made without fLock, which the windows need to present.
	XcbReply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
		fConnection, xcb_translate_coordinates(fConnection, event->window, fScreen->root, 0, 0), nullptr));
	if (reply == nullptr)
		return;
	std::lock_guard<std::mutex> lock(fLock);
	int32 id;
	Window* window = FindByXid(event->window, &id); // it may have gone meanwhile
	// The reply gives the window's own corner in screen coordinates. Comparing it with the stored
	// position keeps a pure resize, or the echo of MoveWindow, from being posted as a move.
	if (window != nullptr && (reply->dst_x != window->x || reply->dst_y != window->y)) {
		window->x = reply->dst_x;
		window->y = reply->dst_y;
		PostMoved(window->target, BPoint(window->x, window->y));
	}
}
