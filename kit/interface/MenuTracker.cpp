/*
 * Runs the open menus of one menu bar, from the opening press or key to the chosen item. fLevels
 * is a stack: level 0 is the bar, further levels are submenus in windows of their own, opened from
 * the selected item of the level below. HandleInput turns mouse points into screen coordinates,
 * finds the level under them and selects, opens or closes there; keys act on the deepest level.
 * Ending takes two steps: a choice or dismissal sets fDone, and Finish then closes the windows and
 * invokes the chosen item.
 */
#include "kit/interface/MenuTracker.h"

#include <algorithm>
#include <cctype>

#include "kit/app/Message.h"
#include "kit/interface/GeometryFields.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/Window.h"
#include "kit/interface/display/DisplayBackend.h"

// A borderless window that shows one open menu. It takes no focus and
// handles no input itself: what reaches it goes to the owning window.
class MenuWindow : public BWindow {
public:
	MenuWindow(BRect frame, BMessenger owner)
		: BWindow(frame, "", B_BORDERED_WINDOW,
			  B_NOT_MOVABLE | B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_AVOID_FOCUS | kWindowFlagMenu),
		  fOwner(owner)
	{
	}

	void DispatchMessage(BMessage* message, BHandler* handler) override
	{
		switch (message->what) {
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
		case B_KEY_DOWN:
		case B_KEY_UP: {
			BMessage forward(*message);
			forward.what = kMsgMenuInput;
			forward.AddInt32("be:what", int32(message->what));
			BPoint where;
			// The point is relative to this window, which the owner cannot tell from the message,
			// so it is made a screen point: (5, 30) in a window at (100, 50) becomes (105, 80).
			if (FindPoint(message, "where", &where) == B_OK)
				AddPoint(&forward, "be:screen_where", where + Frame().LeftTop());
			fOwner.SendMessage(&forward);
			return;
		}
		case B_QUIT_REQUESTED:
			return; // the tracker closes menu windows
		default:
			BWindow::DispatchMessage(message, handler);
			return;
		}
	}

private:
	BMessenger fOwner;
};

namespace {

bool IsSelectable(const BMenuItem* item)
{
	return item != nullptr && dynamic_cast<const BSeparatorItem*>(item) == nullptr && item->IsEnabled();
}

DisplayBackend* Display()
{
	return DisplayBackend::Open();
}

} // namespace

MenuTracker::MenuTracker(BWindow* owner, BMenuBar* bar, int32 index, Mode mode)
	: fOwner(owner), fBar(bar), fPressHeld(mode == kByMouse)
{
	// Level 0 stays for the tracker's whole life; its null window tells Select that there is no
	// menu window to lock.
	fLevels.push_back(Level{bar, nullptr, BRect()});
	owner->MenusBeginning();
	if (DisplayBackend* display = Display())
		display->GrabInput(owner->DisplayId());
	// Keeps the index within the bar; for an empty bar both bounds are 0, and OpenBarItem then
	// finds no item. Opened from the keyboard, the menu starts with its first usable item
	// selected.
	OpenBarItem(std::clamp(index, int32(0), std::max(int32(0), bar->CountItems() - 1)), mode == kByKeyboard);
}

MenuTracker::~MenuTracker()
{
	// Without Finish the menus close and nothing is invoked, even if an item was chosen.
	if (!fFinished)
		Close();
}

void MenuTracker::Close()
{
	if (fClosed)
		return;
	fClosed = true;
	CloseAbove(0);
	Select(0, -1);
	if (DisplayBackend* display = Display())
		display->UngrabInput(fOwner->DisplayId());
}

void MenuTracker::Finish()
{
	if (fFinished)
		return;
	fFinished = true;
	// The menus are closed and the owner is told before the item acts. ItemChosen runs ahead of
	// Invoke, so in radio mode the mark is already set when the message is sent.
	Close();
	fOwner->MenusEnded();
	if (fChosen != nullptr && fChosen->Menu() != nullptr) {
		fChosen->Menu()->ItemChosen(fChosen);
		fChosen->Invoke();
	}
}

std::vector<BMenu*> MenuTracker::OpenMenus() const
{
	std::vector<BMenu*> menus;
	for (size_t i = 1; i < fLevels.size(); i++)
		menus.push_back(fLevels[i].menu);
	return menus;
}

BRect MenuTracker::OpenMenuFrame(BMenu* menu) const
{
	for (size_t i = 1; i < fLevels.size(); i++) {
		if (fLevels[i].menu == menu)
			return fLevels[i].frame;
	}
	return BRect();
}

// Geometry

BRect MenuTracker::ScreenFrame(int32 level) const
{
	if (level == 0)
		return fBar->ConvertToScreen(fBar->Bounds());
	return fLevels[size_t(level)].frame;
}

int32 MenuTracker::LevelAt(BPoint screen) const
{
	// From the deepest down, because a menu moved back at the screen's edge can lie over its
	// parent.
	for (int32 level = int32(fLevels.size()) - 1; level >= 0; level--) {
		if (ScreenFrame(level).Contains(screen))
			return level;
	}
	return -1;
}

BPoint MenuTracker::LocalPoint(int32 level, BPoint screen) const
{
	if (level == 0)
		return fBar->ConvertFromScreen(screen);
	return screen - fLevels[size_t(level)].frame.LeftTop();
}

BPoint MenuTracker::ToScreen(BMessage* message, bool* ok) const
{
	BPoint where;
	*ok = true;
	// A forwarded message carries a ready screen point; one that reached the owner directly is
	// relative to the owner's window.
	if (message->what == kMsgMenuInput) {
		if (FindPoint(message, "be:screen_where", &where) == B_OK)
			return where;
	} else if (FindPoint(message, "where", &where) == B_OK) {
		return where + fOwner->Frame().LeftTop();
	}
	*ok = false;
	return where;
}

// Input

void MenuTracker::HandleInput(BMessage* message)
{
	if (fDone)
		return;
	uint32 what = message->what;
	if (what == kMsgMenuInput) {
		int32 original = 0;
		message->FindInt32("be:what", &original);
		what = uint32(original);
	}
	bool ok = false;
	switch (what) {
	case B_MOUSE_DOWN:
	case B_MOUSE_UP:
	case B_MOUSE_MOVED: {
		BPoint screen = ToScreen(message, &ok);
		if (!ok)
			return;
		int32 buttons = 0;
		message->FindInt32("buttons", &buttons);
		if (what == B_MOUSE_DOWN)
			MouseDown(screen);
		else if (what == B_MOUSE_UP)
			MouseUp(screen);
		else
			MouseMoved(screen, uint32(buttons));
		break;
	}
	case B_KEY_DOWN: {
		const char* bytes = nullptr;
		if (message->FindString("bytes", &bytes) != B_OK || bytes[0] == '\0')
			return;
		int32 modifiers = 0;
		int32 key = 0;
		message->FindInt32("modifiers", &modifiers);
		message->FindInt32("key", &key);
		KeyDown(bytes, uint32(modifiers), key);
		break;
	}
	default:
		break;
	}
}

void MenuTracker::MouseDown(BPoint screen)
{
	fPressHeld = true;
	int32 level = LevelAt(screen);
	if (level < 0) {
		CloseAll();
		return;
	}
	if (level == 0) {
		int32 index = fBar->IsFieldBar() ? 0 : fBar->ItemIndexAt(LocalPoint(0, screen));
		if (index >= 0 && index == fBar->SelectedIndex() && fLevels.size() > 1) {
			CloseAll(); // a second press on the open title closes it
			return;
		}
	}
	PointAt(level, screen);
}

void MenuTracker::MouseMoved(BPoint screen, uint32 buttons)
{
	int32 level = LevelAt(screen);
	if (level < 0) {
		// Outside: the deepest menu shows no selection unless it leads on.
		int32 deepest = int32(fLevels.size()) - 1;
		if (deepest > 0) {
			BMenu* menu = fLevels[size_t(deepest)].menu;
			BMenuItem* item = menu->ItemAt(menu->SelectedIndex());
			if (item == nullptr || item->Submenu() == nullptr)
				Select(deepest, -1);
		}
		return;
	}
	// Remembered so that MouseUp can tell a release after a drag from the click that opened the
	// menu.
	if (level > 0 && buttons != 0 && fPressHeld)
		fDragged = true;
	PointAt(level, screen);
}

void MenuTracker::MouseUp(BPoint screen)
{
	fPressHeld = false;
	int32 level = LevelAt(screen);
	if (level > 0) {
		BMenu* menu = fLevels[size_t(level)].menu;
		// Over a separator or the border the index is -1 and the item null, so the release leaves
		// the menus open.
		BMenuItem* item = menu->ItemAt(menu->ItemIndexAt(LocalPoint(level, screen)));
		if (item != nullptr && item->Submenu() == nullptr && item->IsEnabled())
			Choose(item);
		return;
	}
	// Released on the bar the menu stays open; released elsewhere after
	// dragging through the menus, they close.
	if (level < 0 && fDragged)
		CloseAll();
	fDragged = false;
}

void MenuTracker::PointAt(int32 level, BPoint screen)
{
	BMenu* menu = fLevels[size_t(level)].menu;
	if (level == 0) {
		int32 index = fBar->IsFieldBar() ? 0 : menu->ItemIndexAt(LocalPoint(0, screen));
		if (index >= 0 && index != menu->SelectedIndex())
			OpenBarItem(index, false);
		return;
	}
	int32 index = menu->ItemIndexAt(LocalPoint(level, screen));
	// Movement within one item changes nothing, which keeps the submenu it opened in place.
	if (index == menu->SelectedIndex())
		return;
	CloseAbove(level);
	Select(level, index);
	BMenuItem* item = menu->ItemAt(index);
	if (item != nullptr && item->Submenu() != nullptr && item->IsEnabled())
		OpenSubmenu(level, false);
}

void MenuTracker::KeyDown(const char* bytes, uint32, int32 key)
{
	int32 deepest = int32(fLevels.size()) - 1;
	BMenu* menu = fLevels[size_t(deepest)].menu;
	BMenuItem* selected = menu->ItemAt(menu->SelectedIndex());
	int32 barCount = fBar->CountItems();
	switch (bytes[0]) {
	case B_ESCAPE:
		if (deepest <= 1)
			CloseAll();
		else
			CloseAbove(deepest - 1);
		break;
	case B_DOWN_ARROW:
	case B_UP_ARROW:
		if (deepest == 0)
			OpenSubmenu(0, true);
		else
			MoveSelection(deepest, bytes[0] == B_DOWN_ARROW ? 1 : -1);
		break;
	case B_RIGHT_ARROW:
		// Right enters a submenu if the selected item has a usable one; otherwise it moves along
		// the bar and wraps: (2 + 1) % 3 = 0.
		if (deepest > 0 && selected != nullptr && selected->Submenu() != nullptr && selected->IsEnabled())
			OpenSubmenu(deepest, true);
		else if (barCount > 1)
			OpenBarItem((fBar->SelectedIndex() + 1) % barCount, true);
		break;
	case B_LEFT_ARROW:
		// Left steps out of a submenu; from a first-level menu it goes to the previous title, from
		// 0 of 3 to (0 + 3 - 1) % 3 = 2.
		if (deepest >= 2)
			CloseAbove(deepest - 1);
		else if (barCount > 1)
			OpenBarItem((fBar->SelectedIndex() + barCount - 1) % barCount, true);
		break;
	case B_ENTER:
	case B_SPACE:
		if (deepest == 0 || (selected != nullptr && selected->Submenu() != nullptr))
			OpenSubmenu(deepest, true);
		else if (IsSelectable(selected))
			Choose(selected);
		break;
	case B_FUNCTION_KEY:
		if (key == B_F10_KEY)
			CloseAll();
		break;
	default:
		if (deepest > 0)
			SelectByLetter(deepest, bytes[0]);
		break;
	}
}

void MenuTracker::SelectByLetter(int32 level, char letter)
{
	BMenu* menu = fLevels[size_t(level)].menu;
	int32 count = menu->CountItems();
	int32 start = menu->SelectedIndex();
	for (int32 step = 1; step <= count; step++) {
		// Starts after the selection, so pressing a letter again goes on to the next match; the
		// last step comes back to the selected item itself. With no selection in a menu of 4, (-1
		// + 1 + 4) % 4 starts at 0.
		int32 index = (start + step + count) % count;
		BMenuItem* item = menu->ItemAt(index);
		if (IsSelectable(item) || (item != nullptr && item->Submenu() != nullptr)) {
			if (tolower(uint8(item->Label()[0])) == tolower(uint8(letter))) {
				CloseAbove(level);
				Select(level, index);
				return;
			}
		}
	}
}

// Opening and closing

void MenuTracker::OpenBarItem(int32 index, bool selectFirst)
{
	CloseAbove(0);
	Select(0, index);
	BMenuItem* item = fBar->ItemAt(index);
	if (item != nullptr && item->Submenu() != nullptr && item->IsEnabled())
		OpenSubmenu(0, selectFirst);
}

void MenuTracker::OpenSubmenu(int32 level, bool selectFirst)
{
	BMenu* parent = fLevels[size_t(level)].menu;
	BMenuItem* item = parent->ItemAt(parent->SelectedIndex());
	if (item == nullptr || item->Submenu() == nullptr || !item->IsEnabled())
		return;
	BMenu* submenu = item->Submenu();
	if (size_t(level) + 1 < fLevels.size() && fLevels[size_t(level) + 1].menu == submenu) {
		if (selectFirst && submenu->SelectedIndex() < 0)
			MoveSelection(level + 1, 1);
		return;
	}
	CloseAbove(level);

	submenu->SelectIndex(-1);
	float width = 0;
	float height = 0;
	submenu->GetPreferredSize(&width, &height);
	BRect itemFrame = level == 0 ? fBar->ConvertToScreen(item->Frame())
								 : item->Frame().OffsetByCopy(fLevels[size_t(level)].frame.LeftTop());
	BRect levelFrame = ScreenFrame(level);
	// The first item sits 2 below a menu's top edge, so starting 2 higher puts it level with the
	// parent item: item top 40, submenu top 38, first item at 40.
	BPoint where = level == 0 ? BPoint(itemFrame.left, levelFrame.bottom + 1)
							  : BPoint(levelFrame.right + 1, itemFrame.top - 2);
	BRect screen = Display() != nullptr ? Display()->ScreenFrame() : BRect(0, 0, 1023, 767);
	// A submenu flips to the parent's left: parent left 900 and width 150 give x = 749 and a right
	// edge at 899. A menu under the bar is shifted left instead.
	if (where.x + width > screen.right)
		where.x = level == 0 ? std::max(screen.left, screen.right - width) : levelFrame.left - width - 1;
	if (where.y + height > screen.bottom)
		where.y = std::max(screen.top, screen.bottom - height);
	where.x = std::max(where.x, screen.left);
	BRect frame(where.x, where.y, where.x + width, where.y + height);

	submenu->MoveTo(0, 0);
	submenu->ResizeTo(width, height);
	auto* window = new MenuWindow(frame, BMessenger(fOwner));
	window->AddChild(submenu);
	fLevels.push_back(Level{submenu, window, frame});
	if (selectFirst)
		MoveSelection(level + 1, 1);
	window->Show();
}

void MenuTracker::CloseAbove(int32 level)
{
	while (fLevels.size() > size_t(level) + 1) {
		Level top = fLevels.back();
		fLevels.pop_back();
		top.window->Lock();
		top.menu->SelectIndex(-1);
		// The menu belongs to its item and can be opened again, so it leaves the window before
		// that quits.
		top.window->RemoveChild(top.menu);
		top.window->Quit();
	}
}

void MenuTracker::Select(int32 level, int32 index)
{
	Level& at = fLevels[size_t(level)];
	if (at.window == nullptr) {
		at.menu->SelectIndex(index);
		return;
	}
	at.window->Lock();
	at.menu->SelectIndex(index);
	at.window->Unlock();
}

void MenuTracker::MoveSelection(int32 level, int32 step)
{
	BMenu* menu = fLevels[size_t(level)].menu;
	int32 count = menu->CountItems();
	int32 index = menu->SelectedIndex();
	for (int32 tries = 0; tries < count; tries++) {
		// From no selection, down starts at 0 and up at the last item; after that the index wraps.
		// The loop tries as many places as there are items, so a menu without a usable one ends
		// unchanged.
		index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
		BMenuItem* item = menu->ItemAt(index);
		if (IsSelectable(item) || (item != nullptr && item->Submenu() != nullptr && item->IsEnabled())) {
			CloseAbove(level);
			Select(level, index);
			return;
		}
	}
}

void MenuTracker::Choose(BMenuItem* item)
{
	fChosen = item;
	CloseAll();
}

void MenuTracker::CloseAll()
{
	// Merely sets the flag: the menus stay open until Finish or Close runs, so the handlers above
	// can still use fLevels after this returns.
	fDone = true;
}

// Shortcuts

BMenuItem* FindShortcutItem(BMenu* menu, uint32 key, uint32 modifiers)
{
	if (menu == nullptr)
		return nullptr;
	constexpr uint32 kRelevant = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;
	key = uint32(tolower(int(key)));
	// Depth first, and the first match wins. Disabled items match as well, so a caller that cares
	// has to check IsEnabled.
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		uint32 wanted = 0;
		char shortcut = item->Shortcut(&wanted);
		if (shortcut != 0 && uint32(tolower(uint8(shortcut))) == key) {
			// As for the window's shortcuts: Ctrl and Alt both count as
			// Command; Shift must be asked for.
			wanted &= kRelevant;
			// An item on 's' without Shift wants Command alone: Command+S matches, while
			// Command+Shift+S is left for an item that asks for Shift.
			if ((modifiers & wanted) == wanted
				&& ((wanted & B_SHIFT_KEY) != 0 || (modifiers & B_SHIFT_KEY) == 0))
				return item;
		}
		if (BMenuItem* found = FindShortcutItem(item->Submenu(), key, modifiers))
			return found;
	}
	return nullptr;
}
