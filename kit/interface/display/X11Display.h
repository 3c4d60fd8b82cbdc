#pragma once

// The X11 display, through xcb, with xkbcommon for the keyboard and cairo's
// xcb surfaces for presenting. One connection per process; one display
// thread reads the events and posts them to the windows' messengers (see
// DisplayBackend.h). The Command key is Ctrl; Alt works as Command too.

#include <map>
#include <mutex>
#include <string>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include "kit/interface/display/DisplayBackend.h"
#include "kit/interface/display/OwnedPointers.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

// Whether a press made `later` (server time, milliseconds, wrapping) comes
// within `interval` microseconds of one made `earlier`; the clicks of a
// double-click are counted by it. By the times they were read (earlierRead,
// laterRead) when either event carries no server time.
bool PressesWithin(xcb_timestamp_t earlier, bigtime_t earlierRead, xcb_timestamp_t later, bigtime_t laterRead,
	bigtime_t interval);

class X11Display : public DisplayBackend {
public:
	// Connects to $DISPLAY and starts the display thread; null with the
	// reason in *error when the server cannot be reached.
	static X11Display* Connect(std::string* error);
	~X11Display() override;

	const char* Name() const override { return "x11"; }
	BRect ScreenFrame() override;

	int32 CreateWindow(const WindowSpec& spec) override;
	void DestroyWindow(int32 id) override;
	void SetTitle(int32 id, const char* title) override;
	void ShowWindow(int32 id) override;
	void HideWindow(int32 id) override;
	void ActivateWindow(int32 id) override;
	void MoveWindow(int32 id, BPoint where) override;
	void ResizeWindow(int32 id, float width, float height) override;
	void SetSizeLimits(int32 id, float minWidth, float maxWidth, float minHeight, float maxHeight) override;
	void Present(int32 id, cairo_surface_t* buffer, BRect area) override;
	void GetPointer(int32 id, BPoint* where, uint32* buttons) override;
	void Beep() override;
	void GrabInput(int32 id) override;
	void UngrabInput(int32 id) override;

private:
	struct Window {
		xcb_window_t xid = 0;
		BMessenger target;
		uint32 flags = 0;
		int width = 1; // pixels
		int height = 1;
		int x = 0; // content's top left on the screen
		int y = 0;
		CairoSurface surface; // cairo-xcb surface of the window
		bool focusWhenMapped = false;
		// The last press: its server time (milliseconds, wrapping; 0 when
		// the event had none) and when it was read.
		xcb_timestamp_t lastPressTime = 0;
		bigtime_t lastPressRead = 0;
		int lastPressButton = 0;
		int clicks = 0;
		int minWidth = 1; // pixels the user may give the window
		int maxWidth = 32767;
		int minHeight = 1;
		int maxHeight = 32767;
	};

	X11Display() = default;
	bool Init(std::string* error);
	xcb_atom_t Atom(const char* name);
	void SetSizeHints(const Window& window);
	Window* Find(int32 id); // caller holds fLock
	Window* FindByXid(xcb_window_t xid, int32* id); // caller holds fLock

	void EventLoop();
	void HandleEvent(xcb_generic_event_t* event);
	void HandleButton(xcb_button_press_event_t* event, bool press);
	void HandleWheel(xcb_button_press_event_t* event);
	void HandleMotion(xcb_motion_notify_event_t* event);
	void HandleKey(xcb_key_press_event_t* event, bool press);
	// Feeds a pressed key to the compose state: false when the key only took
	// part in a sequence (nothing to type yet); a finished sequence puts its
	// characters in `bytes`.
	bool Compose(xkb_keysym_t sym, char* bytes, size_t size);
	void ReloadKeymap(); // on the display thread
	void HandleConfigure(xcb_configure_notify_event_t* event);
	void PostModifiersChanged(xcb_key_press_event_t* event, uint32 modifiers, uint32 old);

	xcb_connection_t* fConnection = nullptr;
	xcb_screen_t* fScreen = nullptr;
	xcb_visualtype_t* fVisual = nullptr;
	xkb_context* fXkbContext = nullptr;
	xkb_keymap* fKeymap = nullptr;
	xkb_state* fXkbState = nullptr; // used by the display thread only
	// Dead keys and the Compose key, by the locale's compose table; null
	// when the locale has none. Used by the display thread only.
	xkb_compose_table* fComposeTable = nullptr;
	xkb_compose_state* fComposeState = nullptr;
	// Interned once by Init: asking the server is a round trip.
	xcb_atom_t fProtocols = 0;
	xcb_atom_t fDeleteWindow = 0;
	xcb_atom_t fNetWmName = 0;
	xcb_atom_t fUtf8String = 0;
	xcb_atom_t fNetWmWindowType = 0;
	xcb_atom_t fNetWmWindowTypeDialog = 0;
	xcb_atom_t fNetWmState = 0;
	xcb_atom_t fNetWmStateModal = 0;
	xcb_atom_t fNetActiveWindow = 0;
	xcb_atom_t fNetWmWindowTypePopupMenu = 0;

	std::mutex fLock; // guards fWindows and fNextId
	std::map<int32, Window> fWindows;
	int32 fNextId = 1;
};
