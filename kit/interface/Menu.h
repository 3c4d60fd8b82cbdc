#pragma once

// BMenu: a list of items shown in a column (or, for a menu bar, a row).
//
// A menu is a view. A menu bar lives in its window; every other menu is
// shown, while it is open, in a window of its own that the menu tracker of
// the owning window opens beside its item (see MenuTracker.h). The menus of a
// window belong to that window: change them on its thread or with it locked.
//
// A menu owns its items (and through them its submenus) and deletes them.
// Radio mode keeps at most one item marked; "label from marked" shows the
// marked item's label as the label of the item that opens the menu (a menu
// field shows it).

#include <string>
#include <vector>

#include "kit/interface/View.h"

class BHandler;
class BMenuItem;
class BMessenger;

enum menu_layout {
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN,
};

class BMenu : public BView {
public:
	explicit BMenu(const char* title, menu_layout layout = B_ITEMS_IN_COLUMN);
	~BMenu() override;

	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	bool AddItem(BMenu* submenu); // in an item of its own, labelled with its title
	bool AddSeparatorItem();
	bool RemoveItem(BMenuItem* item); // gives the item back to the caller
	BMenuItem* RemoveItem(int32 index);
	void RemoveItems(int32 index, int32 count, bool deleteItems = false);

	int32 CountItems() const { return int32(fItems.size()); }
	BMenuItem* ItemAt(int32 index) const;
	int32 IndexOf(const BMenuItem* item) const;
	BMenuItem* FindItem(const char* label) const; // also in the submenus
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindMarked() const;

	// Sets the target of every item (not those of the submenus).
	virtual status_t SetTargetForItems(BHandler* target);
	virtual status_t SetTargetForItems(BMessenger messenger);

	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const; // false also when a menu above it is disabled
	void SetRadioMode(bool on) { fRadioMode = on; }
	bool IsRadioMode() const { return fRadioMode; }
	void SetLabelFromMarked(bool on);
	bool IsLabelFromMarked() const { return fLabelFromMarked; }

	const char* Title() const { return fTitle.c_str(); }
	menu_layout Layout() const { return fLayout; }
	BMenu* Supermenu() const;
	BMenuItem* Superitem() const { return fSuperitem; }

	// The size the items need.
	virtual void GetPreferredSize(float* width, float* height);
	void ResizeToPreferred();

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;

	// Kit use, by the menu tracker and the windows.
	int32 SelectedIndex() const { return fSelected; }
	void SelectIndex(int32 index); // -1: none
	int32 ItemIndexAt(BPoint where) const; // -1 over a separator or nothing
	void LayoutItems(); // gives each item its frame
	// The window of the menu bar or menu field this menu hangs from (null
	// when there is none).
	BWindow* OwnerWindow() const;
	// Called when `item` has been chosen, before it is invoked.
	virtual void ItemChosen(BMenuItem* item);
	void ItemChanged(BMenuItem* item); // an item's label, mark or state changed

private:
	friend class BMenuItem;

	void SetSuperitem(BMenuItem* item) { fSuperitem = item; }
	void UpdateLabelFromMarked();

	std::string fTitle;
	menu_layout fLayout;
	std::vector<BMenuItem*> fItems;
	BMenuItem* fSuperitem = nullptr;
	int32 fSelected = -1;
	bool fEnabled = true;
	bool fRadioMode = false;
	bool fLabelFromMarked = false;
	bool fLaidOut = false;
};
