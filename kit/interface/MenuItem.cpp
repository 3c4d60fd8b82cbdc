/*
 * Holds the state of one menu entry, measures and draws it in the menu's view, and sends its
 * message when invoked. Setters report to the menu through InvalidateInMenu, which leads to a new
 * layout and a redraw. The menu calls GetContentSize first and derives fFrame from it; Draw then
 * places the mark, label, shortcut and arrow inside that frame, so the room reserved in the one
 * must match the positions in the other. Separators override both.
 */
#include "kit/interface/MenuItem.h"

#include <cmath>

#include "kit/app/Message.h"
#include "kit/interface/ControlLook.h"
#include "kit/interface/Menu.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"

namespace {

// Room in a column item: the mark at the left, the submenu arrow at the right.
constexpr float kMarkRoom = 16;
constexpr float kArrowRoom = 14;
constexpr float kShortcutGap = 24;

const rgb_color kSelectedFace = {102, 152, 203, 255};
const rgb_color kText = {0, 0, 0, 255};
const rgb_color kSelectedText = {255, 255, 255, 255};
const rgb_color kDisabledText = {150, 150, 150, 255};

} // namespace

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	: BInvoker(message, nullptr), fLabel(label != nullptr ? label : ""), fShortcut(shortcut), fModifiers(modifiers)
{
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
	: BInvoker(message, nullptr), fLabel(submenu != nullptr ? submenu->Title() : ""), fSubmenu(submenu)
{
	if (submenu != nullptr)
		submenu->SetSuperitem(this);
}

BMenuItem::~BMenuItem()
{
	// BMenu's destructor clears fMenu beforehand, so this runs for an item that is deleted on its
	// own.
	if (fMenu != nullptr)
		fMenu->RemoveItem(this);
	delete fSubmenu;
}

void BMenuItem::InvalidateInMenu()
{
	if (fMenu != nullptr)
		fMenu->ItemChanged(this);
}

void BMenuItem::SetLabel(const char* label)
{
	fLabel = label != nullptr ? label : "";
	InvalidateInMenu();
}

void BMenuItem::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	InvalidateInMenu();
}

bool BMenuItem::IsEnabled() const
{
	if (!fEnabled)
		return false;
	if (fSubmenu != nullptr && !fSubmenu->IsEnabled())
		return false;
	return fMenu == nullptr || fMenu->IsEnabled();
}

void BMenuItem::SetMarked(bool marked)
{
	if (marked == fMarked)
		return;
	if (marked && fMenu != nullptr && fMenu->IsRadioMode()) {
		// The others are unmarked before this item is marked, so FindMarked cannot meet two. In
		// between none is marked, and a label taken from the mark passes through the menu's title.
		for (int32 i = 0; i < fMenu->CountItems(); i++) {
			BMenuItem* other = fMenu->ItemAt(i);
			if (other != this && other->fMarked) {
				other->fMarked = false;
				other->InvalidateInMenu();
			}
		}
	}
	fMarked = marked;
	InvalidateInMenu();
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	fShortcut = shortcut;
	fModifiers = modifiers;
	InvalidateInMenu();
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != nullptr)
		*modifiers = fModifiers | (fShortcut != 0 ? uint32(B_COMMAND_KEY) : 0u);
	return fShortcut;
}

bool BMenuItem::IsSelected() const
{
	return fMenu != nullptr && fMenu->SelectedIndex() >= 0 && fMenu->ItemAt(fMenu->SelectedIndex()) == this;
}

// For 's' with Shift the text is Shift+Ctrl+S; Ctrl stands for the Command key, which a shortcut
// implies.
std::string BMenuItem::ShortcutText() const
{
	if (fShortcut == 0)
		return "";
	std::string text;
	if ((fModifiers & B_SHIFT_KEY) != 0)
		text += "Shift+";
	if ((fModifiers & B_OPTION_KEY) != 0)
		text += "Alt+";
	text += "Ctrl+";
	char key = fShortcut;
	if (key >= 'a' && key <= 'z')
		key = char(key - 'a' + 'A');
	text += key;
	return text;
}

status_t BMenuItem::Invoke(BMessage* message)
{
	BMessage* model = message != nullptr ? message : Message();
	if (model == nullptr)
		return B_BAD_VALUE;
	// The extra fields go into a copy, so the model can be sent again without collecting them
	// twice.
	BMessage copy(*model);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	copy.AddInt32("index", fMenu != nullptr ? fMenu->IndexOf(this) : -1);
	if (Messenger().IsValid())
		return BInvoker::Invoke(&copy);
	BWindow* window = fMenu != nullptr ? fMenu->OwnerWindow() : nullptr;
	if (window == nullptr)
		return B_BAD_VALUE;
	return BMessenger(window).SendMessage(&copy);
}

void BMenuItem::GetContentSize(float* width, float* height)
{
	font_height fh;
	BFont font;
	if (fMenu != nullptr)
		fMenu->GetFont(&font);
	font.GetHeight(&fh);
	*width = std::ceil(font.StringWidth(fLabel.c_str()));
	std::string shortcut = ShortcutText();
	if (!shortcut.empty())
		*width += kShortcutGap + std::ceil(font.StringWidth(shortcut.c_str()));
	*height = std::ceil(fh.ascent) + std::ceil(fh.descent);
	// In a column, a label 50.4 wide with a shortcut 40 wide needs 51 + 24 + 40 + 16 + 14 = 145.
	if (fMenu != nullptr && fMenu->Layout() == B_ITEMS_IN_COLUMN)
		*width += kMarkRoom + kArrowRoom;
}

void BMenuItem::Draw()
{
	BMenu* menu = fMenu;
	if (menu == nullptr)
		return;
	bool selected = IsSelected();
	bool enabled = IsEnabled();
	// A disabled item with a submenu is still highlighted when selected; a plain disabled one is
	// not.
	if (selected && (enabled || fSubmenu != nullptr)) {
		menu->SetHighColor(kSelectedFace);
		menu->FillRect(fFrame);
	}
	menu->SetHighColor(!enabled ? kDisabledText : selected ? kSelectedText : kText);
	float baseline = ControlLook::CenteredBaseline(menu, fFrame);
	bool column = menu->Layout() == B_ITEMS_IN_COLUMN;
	// In a row the 8 is half of the 16 that LayoutItems adds to the width, which centres the
	// title.
	float left = fFrame.left + 8 + (column ? kMarkRoom : 0);
	menu->DrawString(fLabel.c_str(), BPoint(left, baseline));
	if (!column)
		return;
	if (fMarked) {
		// A check mark in the room before the label.
		float x = fFrame.left + 8;
		float y = baseline - 4;
		menu->SetPenSize(2);
		menu->StrokeLine(BPoint(x, y), BPoint(x + 3, y + 3));
		menu->StrokeLine(BPoint(x + 3, y + 3), BPoint(x + 9, y - 4));
		// The pen belongs to the whole menu, so it is put back for the items drawn next.
		menu->SetPenSize(1);
	}
	std::string shortcut = ShortcutText();
	if (!shortcut.empty()) {
		float width = std::ceil(menu->StringWidth(shortcut.c_str()));
		// The text ends 16 short of the right edge, clear of the arrow, which starts 12 short of
		// it.
		menu->DrawString(shortcut.c_str(), BPoint(fFrame.right - 8 - kArrowRoom + 6 - width, baseline));
	}
	if (fSubmenu != nullptr) {
		// A small triangle pointing to where the submenu opens.
		float x = fFrame.right - 12;
		float middle = std::floor((fFrame.top + fFrame.bottom) / 2);
		for (float i = 0; i < 4; i++)
			menu->StrokeLine(BPoint(x + i, middle - 3 + i), BPoint(x + i, middle + 3 - i));
	}
}

// BSeparatorItem

BSeparatorItem::BSeparatorItem() : BMenuItem("", nullptr)
{
	// The override below does nothing, so the base version is named to reach the flag.
	BMenuItem::SetEnabled(false);
}

BSeparatorItem::~BSeparatorItem() = default;

void BSeparatorItem::SetEnabled(bool) {}

void BSeparatorItem::GetContentSize(float* width, float* height)
{
	*width = 0;
	*height = 3;
}

void BSeparatorItem::Draw()
{
	BMenu* menu = Menu();
	if (menu == nullptr)
		return;
	BRect frame = Frame();
	// In a frame from 22 to 24 the dark line falls on 23 and the light one on 24.
	float y = std::floor((frame.top + frame.bottom) / 2);
	menu->SetHighColor(make_color(168, 168, 168));
	menu->StrokeLine(BPoint(frame.left + 4, y), BPoint(frame.right - 4, y));
	menu->SetHighColor(make_color(255, 255, 255));
	menu->StrokeLine(BPoint(frame.left + 4, y + 1), BPoint(frame.right - 4, y + 1));
}
