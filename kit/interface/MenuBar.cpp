/*
 * A menu that lives in its window, drawn either as a bar of titles or, when fIsFieldBar is set, as
 * the box of a menu field. Attaching settles its height, makes it the window's key menu bar if
 * there is none yet, and lays out the items; detaching gives that place up. A press picks an index
 * and hands it to the window's TrackMenus.
 */
#include "kit/interface/MenuBar.h"

#include <cmath>

#include "kit/interface/ControlLook.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/Window.h"

namespace {

const rgb_color kBarFace = {232, 232, 232, 255};
const rgb_color kBarLine = {160, 160, 160, 255};

} // namespace

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout, bool resizeToFit)
	: BMenu(name, layout), fResizeToFit(resizeToFit)
{
	SetName(name);
	SetResizingMode(resizingMode);
	MoveTo(frame.LeftTop());
	ResizeTo(frame.Width(), frame.Height());
	SetViewColor(kBarFace);
	SetLowColor(kBarFace);
}

BMenuBar::~BMenuBar() = default;

void BMenuBar::AttachedToWindow()
{
	if (fResizeToFit && Layout() == B_ITEMS_IN_ROW) {
		font_height fh;
		GetFontHeight(&fh);
		// The same sum that LayoutItems uses for a row: ascent 11.2 and descent 2.9 give 12 + 3 +
		// 4 = 19.
		float rowHeight = std::ceil(fh.ascent) + std::ceil(fh.descent) + 4;
		ResizeTo(Bounds().Width(), rowHeight);
	}
	if (!fIsFieldBar && Window()->KeyMenuBar() == nullptr)
		Window()->SetKeyMenuBar(this);
	// Comes after the resize because it lays the titles out to the bar's height.
	BMenu::AttachedToWindow();
}

void BMenuBar::DetachedFromWindow()
{
	if (Window() != nullptr && Window()->KeyMenuBar() == this)
		Window()->SetKeyMenuBar(nullptr);
	BMenu::DetachedFromWindow();
}

void BMenuBar::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	if (fIsFieldBar) {
		// A menu field's box: a button face, the marked label and an arrow.
		ControlLook::DrawButton(this, bounds, SelectedIndex() >= 0, IsEnabled());
		if (BMenuItem* item = ItemAt(0)) {
			float baseline = ControlLook::CenteredBaseline(this, bounds);
			SetHighColor(IsEnabled() ? make_color(0, 0, 0) : make_color(150, 150, 150));
			DrawString(item->Label(), BPoint(bounds.left + 6, baseline));
		}
		float x = bounds.right - 12;
		float middle = std::floor((bounds.top + bounds.bottom) / 2) - 1;
		SetHighColor(make_color(60, 60, 60));
		// The lines shrink from x to x + 6 at the top down to the single point x + 3, a triangle
		// pointing down.
		for (float i = 0; i < 4; i++)
			StrokeLine(BPoint(x + i, middle - 1 + i), BPoint(x + 6 - i, middle - 1 + i));
		return;
	}
	BMenu::Draw(updateRect);
	SetHighColor(kBarLine);
	StrokeLine(bounds.LeftBottom(), bounds.RightBottom());
}

void BMenuBar::MouseDown(BPoint where)
{
	if (!IsEnabled() || Window() == nullptr)
		return;
	// A field's box opens its item wherever it is pressed; -1, from an empty field or a place
	// without a title, starts nothing.
	int32 index = fIsFieldBar ? (CountItems() > 0 ? 0 : -1) : ItemIndexAt(where);
	if (index >= 0)
		Window()->TrackMenus(this, index, false);
}
