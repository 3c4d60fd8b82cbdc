#include "kit/testing/TestDriver.h"

#include "kit/interface/display/OwnedPointers.h"

#include <cstring>

#include "kit/app/ChangeNotice.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/Control.h"
#include "kit/interface/GeometryFields.h"
#include "kit/interface/Menu.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/MenuTracker.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "kit/interface/WindowRegistry.h"
#include "kit/interface/display/OffscreenDisplay.h"
#include "kit/kernel/OS.h"

namespace {

constexpr bigtime_t kLockBound = 200000; // for reading a window that may be busy

// Holds a window's lock, taken through a messenger with a bound.
class WindowLock {
public:
	WindowLock(BWindow* window, bigtime_t timeout) : fWindow(window)
	{
		if (window != nullptr)
			fLocked = BMessenger(window).LockTargetWithTimeout(timeout) == B_OK;
	}
	~WindowLock()
	{
		if (fLocked)
			fWindow->Unlock();
	}
	bool IsLocked() const { return fLocked; }

private:
	BWindow* fWindow;
	bool fLocked = false;
};

// Calls `visit` for each window that can be locked within kLockBound, in the
// order they were made, with the window locked: a window may quit and be
// deleted at any moment it is not. Stops at, and returns, the first window
// for which `visit` says true; null when there is none.
BWindow* VisitWindows(const std::function<bool(BWindow*)>& visit)
{
	for (const BMessenger& messenger : WindowRegistry::Windows()) {
		if (messenger.LockTargetWithTimeout(kLockBound) != B_OK)
			continue;
		BLooper* looper = nullptr;
		messenger.Target(&looper);
		auto* window = dynamic_cast<BWindow*>(looper);
		bool stop = window != nullptr && visit(window);
		looper->Unlock();
		if (stop)
			return window;
	}
	return nullptr;
}

bool IsShownOnDisplay(BWindow* window)
{
	OffscreenDisplay* display = OffscreenDisplay::Instance();
	return display != nullptr && display->IsShown(window->DisplayId());
}

} // namespace

TestDriver::TestDriver(bigtime_t timeout) : fTimeout(timeout) {}

bool TestDriver::IsOffscreen()
{
	return OffscreenDisplay::Instance() != nullptr;
}

std::vector<BWindow*> TestDriver::Windows() const
{
	std::vector<BWindow*> windows;
	VisitWindows([&windows](BWindow* window) {
		windows.push_back(window);
		return false;
	});
	return windows;
}

BWindow* TestDriver::FindWindow(const char* title) const
{
	return VisitWindows([title](BWindow* window) { return strcmp(window->Title(), title) == 0; });
}

BWindow* TestDriver::WaitForWindow(const char* title) const
{
	BWindow* found = nullptr;
	WaitFor([&] {
		found = FindWindow(title);
		return found != nullptr;
	});
	return found;
}

bool TestDriver::WaitUntilGone(const char* title) const
{
	return WaitFor([&] { return FindWindow(title) == nullptr; });
}

bool TestDriver::IsShown(BWindow* window) const
{
	return IsShownOnDisplay(window);
}

BView* TestDriver::FindView(BWindow* window, const char* name) const
{
	WindowLock lock(window, fTimeout);
	return lock.IsLocked() ? window->FindView(name) : nullptr;
}

bool TestDriver::Sync(BWindow* window) const
{
	return SyncTarget(BMessenger(window));
}

bool TestDriver::SyncTarget(const BMessenger& target) const
{
	// The second round lets through what the window posted to itself while
	// handling the first (a control's message, a shortcut's).
	for (int round = 0; round < 2; round++) {
		BMessage request(kMsgSync);
		BMessage reply;
		status_t status = target.SendMessage(&request, &reply, fTimeout, fTimeout);
		if (status != B_OK || reply.what != B_REPLY)
			return false;
	}
	return true;
}

bool TestDriver::WaitFor(const std::function<bool()>& condition) const
{
	ChangeNotice::Waiter waiter;
	bigtime_t deadline = system_time() + fTimeout;
	for (;;) {
		// Read before the check: a change made while the condition is looked
		// at moves the count past `seen`, so it is looked at again.
		uint64 seen = waiter.Count();
		if (condition())
			return true;
		if (!waiter.WaitPast(seen, deadline))
			return false;
	}
}

bool TestDriver::PostMouse(BWindow* window, uint32 what, BPoint where, uint32 buttons, int32 clicks,
	BMessenger* posted) const
{
	OffscreenDisplay* display = OffscreenDisplay::Instance();
	if (display == nullptr)
		return false;
	BMessenger target(window);
	int32 id = window->DisplayId();
	BMessenger grabber;
	int32 grab = display->InputGrab(&grabber);
	if (grab != 0 && grab != id) {
		where = where + display->WindowFrame(id).LeftTop() - display->WindowFrame(grab).LeftTop();
		target = grabber;
		id = grab;
	}
	if (posted != nullptr)
		*posted = target;
	display->SetPointer(id, where, buttons);
	BMessage message(what);
	message.AddInt64("when", system_time());
	AddPoint(&message, "where", where);
	message.AddInt32("buttons", int32(buttons));
	message.AddInt32("modifiers", 0);
	if (what == B_MOUSE_DOWN)
		message.AddInt32("clicks", clicks);
	return target.SendMessage(&message) == B_OK;
}

bool TestDriver::Click(BWindow* window, BPoint where, int32 clicks, SyncMode mode) const
{
	BMessenger down;
	BMessenger up;
	if (!PostMouse(window, B_MOUSE_DOWN, where, B_PRIMARY_MOUSE_BUTTON, clicks, &down)
		|| !PostMouse(window, B_MOUSE_UP, where, 0, 0, &up))
		return false;
	return mode == kDoNotWait || (SyncTarget(down) && (up == down || SyncTarget(up)));
}

bool TestDriver::ClickView(BView* view, SyncMode mode) const
{
	BWindow* window = view->Window();
	BRect frame = WindowFrameOf(view);
	if (window == nullptr || !frame.IsValid())
		return false;
	BPoint middle((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
	return Click(window, BPoint(int32(middle.x), int32(middle.y)), 1, mode);
}

bool TestDriver::ClickView(BWindow* window, const char* name, SyncMode mode) const
{
	BView* view = FindView(window, name);
	return view != nullptr && ClickView(view, mode);
}

bool TestDriver::Press(BWindow* window, BPoint where) const
{
	BMessenger posted;
	return PostMouse(window, B_MOUSE_DOWN, where, B_PRIMARY_MOUSE_BUTTON, 1, &posted) && SyncTarget(posted);
}

bool TestDriver::MoveTo(BWindow* window, BPoint where) const
{
	OffscreenDisplay* display = OffscreenDisplay::Instance();
	if (display == nullptr)
		return false;
	uint32 buttons = 0;
	int32 grab = display->InputGrab();
	display->GetPointer(grab != 0 ? grab : window->DisplayId(), nullptr, &buttons);
	BMessenger posted;
	return PostMouse(window, B_MOUSE_MOVED, where, buttons, 0, &posted) && SyncTarget(posted);
}

bool TestDriver::Release(BWindow* window, BPoint where) const
{
	BMessenger posted;
	return PostMouse(window, B_MOUSE_UP, where, 0, 0, &posted) && SyncTarget(posted);
}

bool TestDriver::Wheel(BWindow* window, BPoint where, float dy, float dx) const
{
	OffscreenDisplay* display = OffscreenDisplay::Instance();
	if (display == nullptr)
		return false;
	uint32 buttons = 0;
	display->GetPointer(window->DisplayId(), nullptr, &buttons);
	display->SetPointer(window->DisplayId(), where, buttons);
	BMessage message(B_MOUSE_WHEEL_CHANGED);
	message.AddInt64("when", system_time());
	AddPoint(&message, "where", where);
	message.AddFloat("be:wheel_delta_x", dx);
	message.AddFloat("be:wheel_delta_y", dy);
	return BMessenger(window).SendMessage(&message) == B_OK && Sync(window);
}

bool TestDriver::PostKey(BWindow* window, const char* bytes, uint32 modifiers, int32 key) const
{
	BMessenger target(window);
	OffscreenDisplay* display = OffscreenDisplay::Instance();
	BMessenger grabber;
	if (display != nullptr && display->InputGrab(&grabber) != 0)
		target = grabber;
	for (uint32 what : {uint32(B_KEY_DOWN), uint32(B_KEY_UP)}) {
		BMessage message(what);
		message.AddInt64("when", system_time());
		message.AddString("bytes", bytes);
		for (size_t i = 0; bytes[i] != '\0'; i++)
			message.AddInt8("byte", int8(bytes[i]));
		message.AddInt32("key", key);
		message.AddInt32("modifiers", int32(modifiers));
		message.AddInt32("raw_char", int32(uint8(bytes[0])));
		// A key that closes its window (Enter or Escape in a panel) leaves
		// no one to take its key up.
		if (target.SendMessage(&message) != B_OK)
			return what == B_KEY_UP && !target.IsValid();
	}
	return true;
}

bool TestDriver::Type(BWindow* window, const char* text) const
{
	const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
	while (*p != '\0') {
		size_t length = 1;
		// A character is a lead byte and the continuation bytes after it.
		while (p[length] != '\0' && (p[length] & 0xc0) == 0x80)
			length++;
		std::string character(reinterpret_cast<const char*>(p), length);
		if (!PostKey(window, character.c_str(), 0))
			return false;
		p += length;
	}
	return Sync(window);
}

bool TestDriver::Key(BWindow* window, char byte, uint32 modifiers, SyncMode mode) const
{
	char bytes[2] = {byte, '\0'};
	if (!PostKey(window, bytes, modifiers))
		return false;
	return mode == kDoNotWait || Sync(window);
}

bool TestDriver::FunctionKey(BWindow* window, int32 number) const
{
	if (number < 1 || number > 12)
		return false;
	char bytes[2] = {B_FUNCTION_KEY, '\0'};
	return PostKey(window, bytes, 0, B_F1_KEY + number - 1) && Sync(window);
}

bool TestDriver::ChooseMenuItem(BWindow* window, const std::vector<std::string>& labels) const
{
	if (labels.empty())
		return false;
	BPoint title;
	{
		WindowLock lock(window, fTimeout);
		BMenuBar* bar = lock.IsLocked() ? window->KeyMenuBar() : nullptr;
		if (bar == nullptr)
			return false;
		BMenuItem* item = nullptr;
		for (int32 i = 0; i < bar->CountItems() && item == nullptr; i++) {
			if (labels[0] == bar->ItemAt(i)->Label())
				item = bar->ItemAt(i);
		}
		if (item == nullptr)
			return false;
		BRect frame = bar->ConvertToWindow(item->Frame());
		title.Set(int32((frame.left + frame.right) / 2), int32((frame.top + frame.bottom) / 2));
	}
	return ChooseInMenus(window, title, std::vector<std::string>(labels.begin() + 1, labels.end()));
}

bool TestDriver::ChooseMenuFieldItem(BWindow* window, const char* fieldName, const char* label) const
{
	BPoint box;
	{
		WindowLock lock(window, fTimeout);
		auto* field = lock.IsLocked() ? dynamic_cast<BMenuField*>(window->FindView(fieldName)) : nullptr;
		if (field == nullptr)
			return false;
		BRect frame = field->MenuBar()->ConvertToWindow(field->MenuBar()->Bounds());
		box.Set(int32((frame.left + frame.right) / 2), int32((frame.top + frame.bottom) / 2));
	}
	return ChooseInMenus(window, box, {label});
}

bool TestDriver::ChooseInMenus(BWindow* window, BPoint barPoint, const std::vector<std::string>& path) const
{
	if (!Click(window, barPoint))
		return false;
	bool chosen = true;
	for (const std::string& label : path) {
		BPoint where;
		bool found = false;
		{
			WindowLock lock(window, fTimeout);
			MenuTracker* tracker = lock.IsLocked() ? window->ActiveMenuTracker() : nullptr;
			std::vector<BMenu*> menus = tracker != nullptr ? tracker->OpenMenus() : std::vector<BMenu*>();
			BMenu* menu = menus.empty() ? nullptr : menus.back();
			for (int32 i = 0; menu != nullptr && i < menu->CountItems() && !found; i++) {
				BMenuItem* item = menu->ItemAt(i);
				if (label != item->Label() || !item->IsEnabled())
					continue;
				BRect frame = item->Frame().OffsetByCopy(tracker->OpenMenuFrame(menu).LeftTop());
				frame.OffsetBy(-window->Frame().left, -window->Frame().top);
				where.Set(int32((frame.left + frame.right) / 2), int32((frame.top + frame.bottom) / 2));
				found = true;
			}
		}
		if (!found || !Click(window, where)) {
			chosen = false;
			break;
		}
	}
	// The last click chose an item when it closed the menus. Menus left open
	// (a missing or disabled item, a submenu) are closed as a person would.
	chosen = chosen && Sync(window) && CountOpenMenus(window) == 0;
	for (int tries = 0; tries < 8 && CountOpenMenus(window) > 0; tries++)
		Key(window, B_ESCAPE);
	return chosen;
}

int32 TestDriver::CountOpenMenus(BWindow* window) const
{
	WindowLock lock(window, fTimeout);
	MenuTracker* tracker = lock.IsLocked() ? window->ActiveMenuTracker() : nullptr;
	return tracker != nullptr ? int32(tracker->OpenMenus().size()) : 0;
}

std::string TestDriver::SelectedMenuItem(BWindow* window) const
{
	WindowLock lock(window, fTimeout);
	MenuTracker* tracker = lock.IsLocked() ? window->ActiveMenuTracker() : nullptr;
	if (tracker == nullptr || tracker->OpenMenus().empty())
		return "";
	BMenu* menu = tracker->OpenMenus().back();
	BMenuItem* item = menu->ItemAt(menu->SelectedIndex());
	return item != nullptr ? item->Label() : "";
}

bool TestDriver::Shortcut(BWindow* window, char key, uint32 extraModifiers) const
{
	return Key(window, key, B_COMMAND_KEY | B_CONTROL_KEY | extraModifiers);
}

std::string TestDriver::ViewText(BView* view) const
{
	WindowLock lock(view->Window(), fTimeout);
	if (auto* string = dynamic_cast<BStringView*>(view))
		return string->Text();
	if (auto* text = dynamic_cast<BTextView*>(view))
		return text->Text();
	if (auto* control = dynamic_cast<BControl*>(view))
		return control->Label();
	if (auto* box = dynamic_cast<BBox*>(view))
		return box->Label() != nullptr ? box->Label() : "";
	return "";
}

int32 TestDriver::ControlValue(BView* view) const
{
	WindowLock lock(view->Window(), fTimeout);
	auto* control = dynamic_cast<BControl*>(view);
	return control != nullptr ? control->Value() : -1;
}

bool TestDriver::IsEnabled(BView* view) const
{
	WindowLock lock(view->Window(), fTimeout);
	auto* control = dynamic_cast<BControl*>(view);
	return control != nullptr && control->IsEnabled();
}

bool TestDriver::HasFocus(BView* view) const
{
	WindowLock lock(view->Window(), fTimeout);
	return view->IsFocus();
}

BRect TestDriver::WindowFrameOf(BView* view) const
{
	WindowLock lock(view->Window(), fTimeout);
	if (!lock.IsLocked())
		return BRect();
	return view->ConvertToWindow(view->Bounds());
}

BMessenger TestDriver::NewestAlert() const
{
	BMessenger newest;
	VisitWindows([&newest](BWindow* window) {
		if (dynamic_cast<BAlert*>(window) != nullptr && IsShownOnDisplay(window))
			newest = BMessenger(window);
		return false;
	});
	return newest;
}

std::vector<std::string> TestDriver::AlertTexts() const
{
	std::vector<std::string> texts;
	VisitWindows([&texts](BWindow* window) {
		auto* alert = dynamic_cast<BAlert*>(window);
		if (alert != nullptr && IsShownOnDisplay(alert))
			texts.push_back(alert->Text());
		return false;
	});
	return texts;
}

bool TestDriver::WaitForAlert() const
{
	return WaitFor([this] { return NewestAlert().IsValid(); });
}

bool TestDriver::PressAlertButton(int32 index) const
{
	// The alert quits on the press, so its lock is held until the click is
	// posted, and the click is not waited for.
	BMessenger messenger = NewestAlert();
	if (messenger.LockTargetWithTimeout(fTimeout) != B_OK)
		return false;
	BLooper* looper = nullptr;
	messenger.Target(&looper);
	auto* alert = dynamic_cast<BAlert*>(looper);
	BButton* button = alert != nullptr ? alert->ButtonAt(index) : nullptr;
	bool posted = button != nullptr && ClickView(button, kDoNotWait);
	looper->Unlock();
	return posted;
}

cairo_surface_t* TestDriver::Capture(BWindow* window) const
{
	OffscreenDisplay* display = OffscreenDisplay::Instance();
	if (display == nullptr || !Sync(window))
		return nullptr;
	return display->CopyImage(window->DisplayId());
}

rgb_color TestDriver::PixelAt(BWindow* window, BPoint where) const
{
	rgb_color color = {0, 0, 0, 0};
	CairoSurface owned(Capture(window));
	cairo_surface_t* image = owned.get();
	if (image == nullptr)
		return color;
	int x = int(where.x);
	int y = int(where.y);
	if (x >= 0 && y >= 0 && x < cairo_image_surface_get_width(image) && y < cairo_image_surface_get_height(image)) {
		const uint8* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
		uint32 pixel;
		memcpy(&pixel, row + 4 * x, 4);
		color = make_color(uint8(pixel >> 16), uint8(pixel >> 8), uint8(pixel), 255);
	}
	return color;
}

status_t TestDriver::WritePNG(BWindow* window, const char* path) const
{
	OffscreenDisplay* display = OffscreenDisplay::Instance();
	if (display == nullptr)
		return B_NO_INIT;
	if (!Sync(window))
		return B_TIMED_OUT;
	return display->WritePNG(window->DisplayId(), path);
}
