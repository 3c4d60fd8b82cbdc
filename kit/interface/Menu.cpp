/*
 * Keeps an ordered list of items, lays them out as a column or a row, and draws them. Adding,
 * removing or changing an item clears fLaidOut, and the next Draw at the latest works the frames
 * out again; hit testing and redrawing read those frames. The selection is an index that
 * insertions and removals shift so that it stays on its item. Changes also travel upward: through
 * fSuperitem a menu updates the label and the enabled look of the item that opens it.
 */
#include "kit/interface/Menu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/app/Message.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/Window.h"

namespace {

// Margins around the items: a column has a border and a little room above
// and below; a row has room at its left.
constexpr float kColumnItemPadding = 6; // added to an item's content height
constexpr float kRowItemPadding = 16; // added to a title's width
constexpr float kRowItemHeightPadding = 4;

const rgb_color kMenuFace = {240, 240, 240, 255};
const rgb_color kMenuBorder = {128, 128, 128, 255};

} // namespace

BMenu::BMenu(const char* title, menu_layout layout)
	: BView(BRect(0, 0, 0, 0), title, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	  fTitle(title != nullptr ? title : ""), fLayout(layout)
{
	SetViewColor(kMenuFace);
	SetLowColor(kMenuFace);
}

BMenu::~BMenu()
{
	// An item's destructor takes the item out of its menu, so the link is cut first; otherwise
	// fItems would shrink while this loop walks it.
	for (BMenuItem* item : fItems) {
		item->SetMenu(nullptr);
		delete item;
	}
	fItems.clear();
}

BMenu* BMenu::Supermenu() const
{
	return fSuperitem != nullptr ? fSuperitem->Menu() : nullptr;
}

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

// Takes ownership on success; on false the item still belongs to the caller. An item that already
// sits in a menu is refused, so that two menus don't both come to delete it. An index equal to the
// count appends.
bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	if (item == nullptr || item->Menu() != nullptr || index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	item->SetMenu(this);
	// With item 2 selected, an insertion at 1 moves the selection to 3, the same item as before.
	if (fSelected >= index)
		fSelected++;
	fLaidOut = false;
	if (item->IsMarked() && fRadioMode) {
		// SetMarked returns early when the mark is unchanged, so the flag is dropped first to make
		// it run and unmark the others.
		item->fMarked = false;
		item->SetMarked(true);
	}
	UpdateLabelFromMarked();
	Invalidate();
	return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
	if (submenu == nullptr)
		return false;
	BMenuItem* item = new BMenuItem(submenu);
	if (!AddItem(item)) {
		// The item owns the submenu now; hand it back without deleting it.
		submenu->SetSuperitem(nullptr);
		item->fSubmenu = nullptr;
		delete item;
		return false;
	}
	return true;
}

bool BMenu::AddSeparatorItem()
{
	return AddItem(new BSeparatorItem());
}

bool BMenu::RemoveItem(BMenuItem* item)
{
	int32 index = IndexOf(item);
	return index >= 0 && RemoveItem(index) != nullptr;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	BMenuItem* item = fItems[size_t(index)];
	fItems.erase(fItems.begin() + index);
	item->SetMenu(nullptr);
	if (fSelected == index)
		fSelected = -1;
	else if (fSelected > index)
		fSelected--;
	fLaidOut = false;
	UpdateLabelFromMarked();
	Invalidate();
	return item;
}

void BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
	// Later items slide down into the gap, so the same index is removed again: from A B C D, index
	// 1 and count 2 take out B and C. A count that reaches past the end stops there.
	for (int32 i = 0; i < count; i++) {
		BMenuItem* item = RemoveItem(index);
		if (item == nullptr)
			break;
		if (deleteItems)
			delete item;
	}
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	// Out of range gives null, so callers may pass a selected index of -1 unchecked.
	return index >= 0 && index < CountItems() ? fItems[size_t(index)] : nullptr;
}

int32 BMenu::IndexOf(const BMenuItem* item) const
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it != fItems.end() ? int32(it - fItems.begin()) : -1;
}

BMenuItem* BMenu::FindItem(const char* label) const
{
	if (label == nullptr)
		return nullptr;
	// This level is searched before the submenus, so a label here wins over the same label deeper
	// down.
	for (BMenuItem* item : fItems) {
		if (strcmp(item->Label(), label) == 0)
			return item;
	}
	for (BMenuItem* item : fItems) {
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindItem(label))
				return found;
		}
	}
	return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
	// Here a submenu is searched as soon as its item is reached, so a match inside it precedes
	// later items of this menu.
	for (BMenuItem* item : fItems) {
		if (item->Message() != nullptr && item->Command() == command)
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindItem(command))
				return found;
		}
	}
	return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
	for (BMenuItem* item : fItems) {
		if (item->IsMarked())
			return item;
	}
	return nullptr;
}

status_t BMenu::SetTargetForItems(BHandler* target)
{
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		status_t status = item->SetTarget(target);
		if (status != B_OK)
			result = status;
	}
	return result;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
	for (BMenuItem* item : fItems)
		item->SetTarget(messenger);
	return B_OK;
}

void BMenu::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	// The item that opens this menu counts as disabled along with it, so the menu above has to
	// redraw it too.
	if (fSuperitem != nullptr && fSuperitem->Menu() != nullptr)
		fSuperitem->Menu()->ItemChanged(fSuperitem);
	Invalidate();
}

bool BMenu::IsEnabled() const
{
	if (!fEnabled)
		return false;
	BMenu* super = Supermenu();
	return super == nullptr || super->IsEnabled();
}

void BMenu::SetLabelFromMarked(bool on)
{
	fLabelFromMarked = on;
	if (on)
		fRadioMode = true;
	UpdateLabelFromMarked();
}

void BMenu::UpdateLabelFromMarked()
{
	if (!fLabelFromMarked || fSuperitem == nullptr)
		return;
	BMenuItem* marked = FindMarked();
	const char* label = marked != nullptr ? marked->Label() : fTitle.c_str();
	if (strcmp(fSuperitem->Label(), label) != 0)
		fSuperitem->SetLabel(label);
}

void BMenu::ItemChanged(BMenuItem* item)
{
	if (item->fMarked || fLabelFromMarked)
		UpdateLabelFromMarked();
	fLaidOut = false;
	if (Window() != nullptr) {
		// A label may have changed its width: a bar lays its row out again.
		if (fLayout == B_ITEMS_IN_ROW)
			LayoutItems();
		Invalidate();
	}
}

void BMenu::ItemChosen(BMenuItem* item)
{
	if (fRadioMode)
		item->SetMarked(true);
}

BWindow* BMenu::OwnerWindow() const
{
	// Superitems lead up to the outermost menu. If that isn't a menu bar, the result is null and
	// BMenuItem::Invoke has no window to fall back on.
	const BMenu* root = this;
	while (root->Supermenu() != nullptr)
		root = root->Supermenu();
	return dynamic_cast<const BMenuBar*>(root) != nullptr ? root->Window() : nullptr;
}

void BMenu::SelectIndex(int32 index)
{
	if (index < -1 || index >= CountItems() || index == fSelected)
		return;
	if (BMenuItem* old = ItemAt(fSelected))
		Invalidate(old->Frame());
	fSelected = index;
	if (BMenuItem* now = ItemAt(fSelected))
		Invalidate(now->Frame());
}

int32 BMenu::ItemIndexAt(BPoint where) const
{
	for (int32 i = 0; i < CountItems(); i++) {
		BMenuItem* item = fItems[size_t(i)];
		if (item->Frame().Contains(where))
			return dynamic_cast<BSeparatorItem*>(item) != nullptr ? -1 : i;
	}
	return -1;
}

void BMenu::GetPreferredSize(float* width, float* height)
{
	LayoutItems();
	float w = 0;
	float h = 0;
	for (BMenuItem* item : fItems) {
		w = std::max(w, item->Frame().right);
		h = std::max(h, item->Frame().bottom);
	}
	if (fLayout == B_ITEMS_IN_COLUMN) {
		w += 1; // the right border
		// An item 20 high has a frame from 2 to 21, which makes the height 24 and leaves a little
		// room above the bottom border.
		h += 3;
		if (fItems.empty()) {
			w = 40;
			h = 12;
		}
	}
	if (width != nullptr)
		*width = w;
	if (height != nullptr)
		*height = h;
}

void BMenu::ResizeToPreferred()
{
	float width = 0;
	float height = 0;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void BMenu::LayoutItems()
{
	if (fLayout == B_ITEMS_IN_ROW) {
		float left = 2;
		float rowHeight = 0;
		for (BMenuItem* item : fItems) {
			float w = 0;
			float h = 0;
			item->GetContentSize(&w, &h);
			rowHeight = std::max(rowHeight, h + kRowItemHeightPadding);
		}
		float bottom = std::max(rowHeight, Bounds().Height() - 1);
		for (BMenuItem* item : fItems) {
			float w = 0;
			float h = 0;
			item->GetContentSize(&w, &h);
			w += kRowItemPadding;
			// Edges are inclusive: content widths of 30 and 40 give frames from 2 to 47 and from
			// 48 to 103.
			item->SetFrame(BRect(left, 0, left + w - 1, bottom));
			left += w;
		}
	} else {
		float widest = 0;
		for (BMenuItem* item : fItems) {
			float w = 0;
			float h = 0;
			item->GetContentSize(&w, &h);
			widest = std::max(widest, w + 16);
		}
		widest = std::max(widest, 60.0f);
		float top = 2;
		for (BMenuItem* item : fItems) {
			float w = 0;
			float h = 0;
			item->GetContentSize(&w, &h);
			if (dynamic_cast<BSeparatorItem*>(item) == nullptr)
				h += kColumnItemPadding;
			item->SetFrame(BRect(1, top, widest, top + h - 1));
			top += h;
		}
	}
	fLaidOut = true;
}

void BMenu::AttachedToWindow()
{
	LayoutItems();
	BView::AttachedToWindow();
}

void BMenu::Draw(BRect updateRect)
{
	if (!fLaidOut)
		LayoutItems();
	for (BMenuItem* item : fItems) {
		if (item->Frame().Intersects(updateRect))
			item->Draw();
	}
	if (fLayout == B_ITEMS_IN_COLUMN) {
		SetHighColor(kMenuBorder);
		StrokeRect(Bounds());
	}
}
