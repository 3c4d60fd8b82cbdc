#pragma once

// BMenuBar: the row of menus at the top of a window. Pressing a title opens
// its menu; F10, or Alt pressed and released alone, opens the first menu
// from the keyboard. The first menu bar added to a window is its key menu
// bar, whose items' shortcuts the window knows (see BWindow::KeyMenuBar).
//
// "Resized to fit" gives the bar the height of one row of items.

#include "kit/interface/Menu.h"

class BMenuBar : public BMenu {
public:
	BMenuBar(BRect frame, const char* name, uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	~BMenuBar() override;

	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;

	// Kit use: a menu field's bar is never a window's key menu bar.
	void SetIsFieldBar(bool on) { fIsFieldBar = on; }
	bool IsFieldBar() const { return fIsFieldBar; }

private:
	bool fResizeToFit;
	bool fIsFieldBar = false;
};
