#pragma once

// BPopUpMenu: a column menu that, by default, keeps one item marked (radio
// mode) and shows the marked item's label where it opens from (a menu
// field). It opens through a menu field or a menu bar of its window.

#include "kit/interface/Menu.h"

class BPopUpMenu : public BMenu {
public:
	explicit BPopUpMenu(const char* title, bool radioMode = true, bool labelFromMarked = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	~BPopUpMenu() override;
};
