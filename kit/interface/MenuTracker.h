#pragma once

// MenuTracker: the menus of one window while they are open.
//
// The owning window makes a tracker when a menu bar (or a menu field's bar)
// is pressed, or from the keyboard (F10, Alt alone), and hands it all of its
// input until the menus close. The tracker runs only on the owning window's
// thread, with that window locked. It calls the window's MenusBeginning
// before the first menu opens and MenusEnded after the last one closed, and
// only then invokes the chosen item.
//
// Every open menu below the bar is shown in a MenuWindow of its own: a
// borderless window that takes no focus (override-redirect on X11). While
// menus are open the owning window grabs the pointer and the keyboard, so
// all input reaches it, in its coordinates, wherever the pointer is; a menu
// window that gets input all the same forwards it to the owner.
//
// Locks: the tracker (holding the owner's lock) locks a menu window to
// change the menu inside it; a menu window never takes the owner's lock. The
// order is therefore owner, then menu window.

#include <vector>

#include "kit/interface/Rect.h"
#include "kit/support/SupportDefs.h"

class BMenu;
class BMenuBar;
class BMenuItem;
class BMessage;
class BWindow;
class MenuWindow;

class MenuTracker {
public:
	enum Mode { kByMouse, kByKeyboard };

	// Opens the menu of item `index` of `bar` (a view of `owner`).
	MenuTracker(BWindow* owner, BMenuBar* bar, int32 index, Mode mode);
	// Closes whatever is still open, without choosing.
	~MenuTracker();

	// An input message of the owner (or forwarded by a menu window).
	void HandleInput(BMessage* message);
	// Whether the menus have closed; the owner then ends the tracker with
	// Finish.
	bool IsDone() const { return fDone; }
	// Closes the menus, tells the owner, and invokes the chosen item.
	void Finish();

	BMenuBar* Bar() const { return fBar; }
	// The open menus below the bar, outermost first, and where one of them
	// is on the screen (invalid when it is not open).
	std::vector<BMenu*> OpenMenus() const;
	BRect OpenMenuFrame(BMenu* menu) const;

private:
	struct Level {
		BMenu* menu;
		MenuWindow* window; // null for the bar
		BRect frame; // the window's frame on the screen
	};

	BPoint ToScreen(BMessage* message, bool* ok) const;
	int32 LevelAt(BPoint screen) const; // -1 outside every menu
	BPoint LocalPoint(int32 level, BPoint screen) const;
	BRect ScreenFrame(int32 level) const;

	void MouseDown(BPoint screen);
	void MouseMoved(BPoint screen, uint32 buttons);
	void MouseUp(BPoint screen);
	void KeyDown(const char* bytes, uint32 modifiers, int32 key);
	void PointAt(int32 level, BPoint screen);
	void SelectByLetter(int32 level, char letter);
	void Close(); // closes every menu and gives the input back

	void OpenBarItem(int32 index, bool selectFirst);
	void OpenSubmenu(int32 level, bool selectFirst); // of the selected item of `level`
	void CloseAbove(int32 level); // closes every level deeper than `level`
	void Select(int32 level, int32 index);
	void MoveSelection(int32 level, int32 step);
	void Choose(BMenuItem* item);
	void CloseAll();

	BWindow* fOwner;
	BMenuBar* fBar;
	std::vector<Level> fLevels;
	BMenuItem* fChosen = nullptr;
	bool fDone = false;
	bool fFinished = false;
	bool fClosed = false;
	bool fDragged = false; // the first press was held into a menu
	bool fPressHeld = true; // the press that opened the menus is still down
};

// Whether an item of `menu` (or of its submenus) has the shortcut; the first
// such item, or null.
BMenuItem* FindShortcutItem(BMenu* menu, uint32 key, uint32 modifiers);
