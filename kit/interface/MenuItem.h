#pragma once

// BMenuItem: one entry of a menu: a label, a message and its target (through
// BInvoker), an optional keyboard shortcut that is shown at its right, a
// check mark, an enabled state, or a submenu that opens beside it.
// BSeparatorItem is the line between groups of items; it is never chosen.
//
// An item belongs to at most one menu, which owns and deletes it; an item
// owns its submenu. Items are changed on the thread of the window whose
// menus they are (or with that window locked), as views are.
//
// Invoke sends a copy of the message with "when" (int64), "source" (pointer
// to the item) and "index" (int32, the item's place in its menu). An item
// without a target sends to the window that holds its menu bar or menu field.

#include <string>

#include "kit/app/Invoker.h"
#include "kit/interface/Rect.h"

class BMenu;
class BWindow;

class BMenuItem : public BInvoker {
public:
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
	~BMenuItem() override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.c_str(); }
	virtual void SetEnabled(bool enabled);
	// False as well when the item's menu, or a menu above it, is disabled.
	bool IsEnabled() const;
	// In a menu in radio mode marking an item unmarks the others.
	virtual void SetMarked(bool marked);
	bool IsMarked() const { return fMarked; }
	// `shortcut` is a character; the Command key (Ctrl, or Alt) is always
	// part of the combination, `modifiers` may add Shift.
	virtual void SetShortcut(char shortcut, uint32 modifiers);
	char Shortcut(uint32* modifiers = nullptr) const;

	BMenu* Submenu() const { return fSubmenu; }
	BMenu* Menu() const { return fMenu; }
	BRect Frame() const { return fFrame; } // in the menu's coordinates
	bool IsSelected() const;

	status_t Invoke(BMessage* message = nullptr) override;

protected:
	// The room the label (and the shortcut) needs, without the margins.
	virtual void GetContentSize(float* width, float* height);
	// Draws the item in its frame, into its menu.
	virtual void Draw();

private:
	friend class BMenu;

	void SetMenu(BMenu* menu) { fMenu = menu; }
	void SetFrame(BRect frame) { fFrame = frame; }
	void InvalidateInMenu();
	std::string ShortcutText() const;

	std::string fLabel;
	BMenu* fSubmenu = nullptr;
	BMenu* fMenu = nullptr;
	BRect fFrame;
	char fShortcut = 0;
	uint32 fModifiers = 0;
	bool fEnabled = true;
	bool fMarked = false;
};

class BSeparatorItem : public BMenuItem {
public:
	BSeparatorItem();
	~BSeparatorItem() override;

	void SetEnabled(bool enabled) override; // a separator stays disabled

protected:
	void GetContentSize(float* width, float* height) override;
	void Draw() override;
};
