#pragma once

// BWindow: a window on the screen, and the looper whose thread runs its
// views' hooks.
//
// A new window is hidden and locked by the thread that made it; the first
// Show() starts its thread (and gives that lock up). From then on the
// window's thread handles every message with the window locked; another
// thread calls the window or its views only between Lock() and Unlock(), or
// posts. Quit() (with the window locked) closes the window and deletes it
// with its views.
//
// The display posts input and window events to the window (see
// display/DisplayBackend.h). The window hands mouse messages to the view
// under the pointer (the view that got the press also gets the moves and
// the release), keys to the shortcuts, then the default button (Enter),
// then the focus view, and Tab moves the focus among B_NAVIGABLE views in
// the order of the tree. While a modal window is shown, the other windows
// of the program drop their input, also the input that waited in their
// queue meanwhile.
//
// After each message the window redraws what was invalidated, into its back
// buffer, and presents what changed.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "kit/app/Looper.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/Rect.h"
#include "kit/interface/Region.h"

#include "kit/interface/display/OwnedPointers.h"

class BButton;
class BMenuBar;
class BView;
class MenuTracker;
class DisplayBackend;

// Kit use: the window redraws (kMsgUpdate), and answers kMsgSync once every
// message posted before it has been handled and drawn.
enum : uint32 {
	kMsgUpdate = FourCC("_UPD"),
	kMsgSync = FourCC("_SYN"),
	// Input a menu window passes on to its owner: "be:what" (int32) is the
	// input's code, "where" is in screen coordinates.
	kMsgMenuInput = FourCC("_MIN"),
};

class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	~BWindow() override;

	// Hooks.
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	virtual void MenusBeginning();
	virtual void MenusEnded();

	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	void Quit() override;

	virtual void Show();
	virtual void Hide();
	bool IsHidden() const { return fShowLevel > 0; }
	void Activate(bool active = true);
	bool IsActive() const { return fActive; }
	// Set as the window last lost the activation: true when it went to
	// another window of this program, false when it went to another
	// program or to no window. A window that wants to stay in front of the
	// program's other windows asks it in WindowActivated(false).
	bool LostActivationToOwnWindow() const { return fLostToOwnWindow; }
	bool IsModal() const { return fType == B_MODAL_WINDOW; }

	BRect Frame() const { return fFrame; }
	BRect Bounds() const { return BRect(0, 0, fFrame.Width(), fFrame.Height()); }
	void MoveTo(BPoint where);
	void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dw, float dh);
	// The smallest and largest Width() and Height() the window may take, by
	// the program or the user. The defaults leave the size free.
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;

	// Views with B_PULSE_NEEDED get Pulse() every `rate` microseconds (0
	// stops the pulses; 500 ms unless set). Pulses start with the first
	// such view.
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const { return fPulseRate; }

	const char* Title() const { return fTitle.c_str(); }
	void SetTitle(const char* title);
	window_type Type() const { return fType; }
	uint32 Flags() const { return fFlags; }

	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	BView* FindView(BPoint where) const; // the deepest shown view at a window point
	BView* CurrentFocus() const { return fFocus; }

	// `key` is a character; the Command key (Ctrl or Alt) is always part of
	// the combination and `modifiers` may add Shift, Control or Option. The
	// window owns the message; it is posted to `target` (the window when
	// null), which must belong to this window.
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target = nullptr);
	void RemoveShortcut(uint32 key, uint32 modifiers);
	bool HasShortcut(uint32 key, uint32 modifiers) const;

	void SetDefaultButton(BButton* button);
	BButton* DefaultButton() const { return fDefaultButton; }

	// Draws what is invalid now and presents it (with the window locked).
	void UpdateIfNeeded();
	bool NeedsUpdate() const { return !fInvalid.IsEmpty(); }
	void Flush() const { const_cast<BWindow*>(this)->PresentDirty(); }
	void Sync() const { Flush(); }

	// Kit use: the display's id of this window (0 without a display).
	int32 DisplayId() const { return fDisplayId; }

	// The menu bar whose menus F10 and Alt open and whose items' shortcuts
	// the window knows: the first menu bar added, unless set otherwise.
	void SetKeyMenuBar(BMenuBar* bar) { fKeyMenuBar = bar; }
	BMenuBar* KeyMenuBar() const { return fKeyMenuBar; }
	// Kit use: opens the menu of item `index` of `bar` (see MenuTracker.h).
	void TrackMenus(BMenuBar* bar, int32 index, bool byKeyboard);
	MenuTracker* ActiveMenuTracker() const { return fMenuTracker.get(); }

private:
	friend class BView;

	struct Shortcut {
		uint32 key;
		uint32 modifiers;
		std::unique_ptr<BMessage> message;
		BHandler* target;
	};

	void InvalidateWindowRect(BRect rect);
	void AddDirty(BRect rect) { fDirty = fDirty | rect; }
	cairo_t* DrawContext() const { return fCairo.get(); }
	void DrawUpdate();
	void PresentDirty();
	void ViewRemoved(BView* view);
	void NavigateFocus(bool forward);
	void ApplySize(float width, float height);
	// Whether input is dropped: a modal window takes it now (a click beeps
	// and brings that window forward), or took it when the input was made.
	bool InputBlocked(BMessage* message);

	void HandleMouseDown(BMessage* message);
	void HandleMouseUp(BMessage* message);
	void HandleMouseMoved(BMessage* message);
	void HandleWheel(BMessage* message);
	void HandlePulse();
	void StartPulses(); // a view that needs pulses was attached
	void HandleKeyDown(BMessage* message);
	void HandleKeyUp(BMessage* message);
	void HandleResized(BMessage* message);
	void HandleMoved(BMessage* message);
	void HandleActivated(BMessage* message);
	void HandleExposed(BMessage* message);
	bool HandleShortcut(const char* bytes, uint32 modifiers);
	bool HandleMenuKey(BMessage* message, const char* bytes, uint32 modifiers);
	void HandleModifiersChanged(BMessage* message);
	void HandleMenuInput(BMessage* message);
	void EndMenuTracking();

	std::string fTitle;
	window_type fType;
	uint32 fFlags;
	BRect fFrame;
	int32 fShowLevel = 1;
	bool fStarted = false;
	std::atomic<bool> fActive{false}; // read by any thread
	bool fLostToOwnWindow = false;
	bool fQuitting = false;

	DisplayBackend* fDisplay = nullptr;
	int32 fDisplayId = 0;
	CairoSurface fBuffer;
	CairoContext fCairo;
	BRegion fInvalid;
	BRegion fUpdateRegion;
	bool fInUpdate = false;
	bool fUpdatePosted = false;
	BRect fDirty;

	std::unique_ptr<BView> fTopView;
	BView* fFocus = nullptr;
	BView* fMouseView = nullptr; // got the press; gets moves and the release
	BView* fLastMouseView = nullptr; // under the pointer at the last move
	BButton* fDefaultButton = nullptr;
	std::vector<Shortcut> fShortcuts;
	BMenuBar* fKeyMenuBar = nullptr;
	std::unique_ptr<MenuTracker> fMenuTracker;
	bool fAltAlone = false; // Alt is down and nothing else happened since
	float fMinWidth = 0;
	float fMaxWidth = 32768;
	float fMinHeight = 0;
	float fMaxHeight = 32768;
	int32 fPendingResizes = 0; // program resizes the display has yet to report
	bigtime_t fPulseRate = 500000;
	bool fPulsing = false;
};
