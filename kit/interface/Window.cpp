/*
 * Turns messages into calls on a tree of views and brings what they draw to the display.
 * DispatchMessage is the hub: it drops blocked input, gives the rest to an open menu or to a
 * handler, then calls UpdateIfNeeded. Areas to redraw gather in fInvalid, DrawUpdate has the views
 * draw them into the back buffer, and PresentDirty hands the area in fDirty to the display. With
 * no display the window still keeps its buffer, views and messages. The view pointers it
 * remembers, such as fFocus and fMouseView, are borrowed, so ViewRemoved must clear them when a
 * view goes.
 */
#include "kit/interface/Window.h"

#include <algorithm>
#include <cairo.h>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "kit/app/Message.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/interface/GeometryFields.h"
#include "kit/interface/ScrollBar.h"
#include "kit/interface/ScrollView.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/MenuTracker.h"
#include "kit/interface/View.h"
#include "kit/interface/WindowRegistry.h"
#include "kit/support/Autolock.h"
#include "kit/interface/display/DisplayBackend.h"

namespace {

void ReportMissingDisplay(const std::string& error)
{
	// One line per process, however many windows fail to open a display and on whatever threads
	// they are made.
	static std::once_flag once;
	std::call_once(once, [&error] { fprintf(stderr, "%s\n", error.c_str()); });
}

// Names the messages that a modal window can block and that an open menu takes over in
// DispatchMessage.
bool IsInputMessage(uint32 what)
{
	switch (what) {
	case B_MOUSE_DOWN:
	case B_MOUSE_UP:
	case B_MOUSE_MOVED:
	case B_KEY_DOWN:
	case B_KEY_UP:
	case B_MOUSE_WHEEL_CHANGED:
		return true;
	default:
		return false;
	}
}

} // namespace

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32)
	: BLooper(title), fTitle(title != nullptr ? title : ""), fType(type), fFlags(flags), fFrame(frame)
{
	InstallAlertRouting();
	int width = DisplayBackend::PixelExtent(frame.Width());
	int height = DisplayBackend::PixelExtent(frame.Height());
	fBuffer.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
	fCairo.reset(cairo_create(fBuffer.get()));

	// The top view fills the window and is the root of the tree. It has no parent to attach it, so
	// the window does so itself.
	fTopView = std::make_unique<BView>(Bounds(), "_top_", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	fTopView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	fTopView->AttachTo(this);

	std::string error;
	fDisplay = DisplayBackend::Open(&error);
	if (fDisplay != nullptr) {
		DisplayBackend::WindowSpec spec;
		spec.frame = frame;
		spec.title = fTitle;
		spec.type = type;
		spec.flags = flags;
		spec.target = BMessenger(this);
		fDisplayId = fDisplay->CreateWindow(spec);
	} else {
		ReportMissingDisplay(error);
	}
	// Registered last, when the display window, if there is one, already exists.
	WindowRegistry::Add(this);
}

BWindow::~BWindow()
{
	// The menu tracker goes first, while the views it works with still exist. An fDisplayId of 0
	// means that Quit has already destroyed the display window, so it is not destroyed twice.
	fMenuTracker.reset();
	WindowRegistry::Remove(this);
	if (fDisplay != nullptr && fDisplayId != 0)
		fDisplay->DestroyWindow(fDisplayId);
	fDisplayId = 0;
	// The detach hooks run while the views still belong to the window; only then is the tree cut
	// loose and deleted.
	fTopView->CallAllDetached();
	fTopView->DetachFromWindow();
	fTopView.reset();
}

void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::WindowActivated(bool) {}
void BWindow::MenusBeginning() {}
void BWindow::MenusEnded() {}

bool BWindow::QuitRequested()
{
	return true;
}

void BWindow::Quit()
{
	// The teardown runs once, even if Quit is called again. fQuitting also tells DispatchMessage
	// to draw nothing more and answer no sync request.
	if (!fQuitting) {
		fQuitting = true;
		fMenuTracker.reset();
		WindowRegistry::Remove(this);
		if (fDisplay != nullptr && fDisplayId != 0)
			fDisplay->DestroyWindow(fDisplayId);
		fDisplayId = 0;
	}
	BLooper::Quit();
}

void BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (IsInputMessage(message->what) && InputBlocked(message))
		return;
	// A mouse press, or a key while no menu is open, between pressing and releasing Alt means that
	// Alt was not used alone, so its release must not open the menus.
	if (message->what == B_MOUSE_DOWN || (message->what == B_KEY_DOWN && fMenuTracker == nullptr))
		fAltAlone = false;
	// An open menu takes all the input, so the views see none of it. Other messages, such as
	// resizes and exposures, still go through the switch below.
	if (fMenuTracker != nullptr && (IsInputMessage(message->what) || message->what == kMsgMenuInput)) {
		HandleMenuInput(message);
		UpdateIfNeeded();
		return;
	}
	switch (message->what) {
	case B_MOUSE_DOWN:
		HandleMouseDown(message);
		break;
	case B_MOUSE_UP:
		HandleMouseUp(message);
		break;
	case B_MOUSE_MOVED:
		HandleMouseMoved(message);
		break;
	case B_KEY_DOWN:
		HandleKeyDown(message);
		break;
	case B_KEY_UP:
		HandleKeyUp(message);
		break;
	case B_MOUSE_WHEEL_CHANGED:
		HandleWheel(message);
		break;
	case B_WINDOW_RESIZED:
		HandleResized(message);
		break;
	case B_WINDOW_MOVED:
		HandleMoved(message);
		break;
	case B_WINDOW_ACTIVATED:
		// A message with this code meant for another handler is not about the window's own
		// activation and is delivered as usual.
		if (handler == this)
			HandleActivated(message);
		else
			BLooper::DispatchMessage(message, handler);
		break;
	case kMsgExposed:
		HandleExposed(message);
		break;
	case B_MODIFIERS_CHANGED:
		HandleModifiersChanged(message);
		break;
	case kMsgMenuInput:
		break; // for menus that have closed meanwhile
	case kMsgUpdate:
		// Cleared before the drawing below, so that a view invalidated from here on can post the
		// next update.
		fUpdatePosted = false;
		break;
	case B_PULSE:
		HandlePulse();
		break;
	case kMsgSync:
		break; // answered below, once drawn
	default:
		BLooper::DispatchMessage(message, handler);
		break;
	}
	// After Quit the display window is gone, so there is nothing to update.
	if (fQuitting)
		return;
	UpdateIfNeeded();
	// Answered after UpdateIfNeeded, so the waiting sender goes on once the pending drawing is
	// done.
	if (message->what == kMsgSync && message->IsSourceWaiting()) {
		BMessage reply(B_REPLY);
		message->SendReply(&reply);
	}
}

// While another window is modal, input to this one is dropped, and a mouse press also beeps and
// activates the modal window. Messages wait in the queue, though, so the second test asks the
// registry about the time stamped in the message. Input without a "when" passes that test.
bool BWindow::InputBlocked(BMessage* message)
{
	int32 modalId = 0;
	BWindow* modal = WindowRegistry::InputModal(&modalId);
	if (modal != nullptr && modal != this) {
		if (message->what == B_MOUSE_DOWN && fDisplay != nullptr) {
			fDisplay->Beep();
			fDisplay->ActivateWindow(modalId);
		}
		return true;
	}
	bigtime_t when = 0;
	return message->FindInt64("when", &when) == B_OK && WindowRegistry::InputBlockedAt(this, when);
}

// Showing

void BWindow::Show()
{
	if (!Lock())
		return;
	// fShowLevel counts the hides still in force. After two calls of Hide it is 2, so the first
	// Show changes nothing visible and the second one shows the window.
	if (--fShowLevel == 0) {
		// The registry learns of a modal window before it appears, so the other windows' input is
		// already blocked by then.
		if (IsModal())
			WindowRegistry::ModalShown(this, fDisplayId);
		if (fDisplay != nullptr)
			fDisplay->ShowWindow(fDisplayId);
		InvalidateWindowRect(Bounds());
	}
	// The first Show also starts the message loop. fStarted is tested and set under the lock, so
	// two threads calling Show cannot both run it.
	bool start = !fStarted;
	fStarted = true;
	Unlock();
	if (start)
		Run();
}

void BWindow::Hide()
{
	BAutolock lock(this);
	// Only the step from 0 to 1 hides the window; further calls just raise the count that Show
	// must work off. An open menu closes with the window.
	if (fShowLevel++ == 0) {
		if (IsModal())
			WindowRegistry::ModalHidden(this);
		if (fDisplay != nullptr)
			fDisplay->HideWindow(fDisplayId);
		fMenuTracker.reset();
	}
}

void BWindow::Activate(bool active)
{
	// Only activation is acted on: passing false does nothing, and a hidden window is not
	// activated.
	if (active && fDisplay != nullptr && !IsHidden())
		fDisplay->ActivateWindow(fDisplayId);
}

// Geometry

void BWindow::MoveTo(BPoint where)
{
	AssertLocked("BWindow::MoveTo");
	if (fDisplay != nullptr)
		fDisplay->MoveWindow(fDisplayId, where); // posts B_WINDOW_MOVED
	// The frame changes at once, so the caller reads the new position without waiting for the
	// message. HandleMoved sets it again later and calls the FrameMoved hook.
	fFrame.OffsetTo(where);
}

void BWindow::MoveBy(float dx, float dy)
{
	MoveTo(fFrame.LeftTop() + BPoint(dx, dy));
}

void BWindow::ResizeTo(float width, float height)
{
	AssertLocked("BWindow::ResizeTo");
	// Sizes are whole numbers within the limits: with a minimum of 100, a width of 80.4 is rounded
	// to 80 and then raised to 100. The inner max keeps the bounds in the order std::clamp
	// requires.
	width = std::clamp(std::round(width), fMinWidth, std::max(fMinWidth, fMaxWidth));
	height = std::clamp(std::round(height), fMinHeight, std::max(fMinHeight, fMaxHeight));
	if (width == fFrame.Width() && height == fFrame.Height())
		return;
	// The new size holds as soon as this returns. The display reports it back later, and the count
	// lets HandleResized recognise that report.
	ApplySize(width, height);
	if (fDisplay != nullptr) {
		fPendingResizes++;
		fDisplay->ResizeWindow(fDisplayId, width, height); // posts B_WINDOW_RESIZED
	}
}

void BWindow::ResizeBy(float dw, float dh)
{
	ResizeTo(fFrame.Width() + dw, fFrame.Height() + dh);
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	AssertLocked("BWindow::SetSizeLimits");
	// A minimum wins over a smaller maximum: limits of 300 and 200 become 300 and 300. ResizeTo
	// relies on this order and on limits that are already rounded.
	fMinWidth = std::max(0.0f, std::round(minWidth));
	fMaxWidth = std::max(fMinWidth, std::round(maxWidth));
	fMinHeight = std::max(0.0f, std::round(minHeight));
	fMaxHeight = std::max(fMinHeight, std::round(maxHeight));
	if (fDisplay != nullptr)
		fDisplay->SetSizeLimits(fDisplayId, fMinWidth, fMaxWidth, fMinHeight, fMaxHeight);
	// The present size obeys the new limits.
	ResizeTo(fFrame.Width(), fFrame.Height());
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const
{
	if (minWidth != nullptr)
		*minWidth = fMinWidth;
	if (maxWidth != nullptr)
		*maxWidth = fMaxWidth;
	if (minHeight != nullptr)
		*minHeight = fMinHeight;
	if (maxHeight != nullptr)
		*maxHeight = fMaxHeight;
}

void BWindow::SetPulseRate(bigtime_t rate)
{
	// A rate of 0 or less stops the pulses.
	fPulseRate = std::max(bigtime_t(0), rate);
	fPulsing = fPulseRate > 0;
	SetPulseInterval(fPulseRate);
}

void BWindow::StartPulses()
{
	// Starts the pulses at the rate already set; does nothing if they are running or if the rate
	// is 0.
	if (!fPulsing && fPulseRate > 0) {
		fPulsing = true;
		SetPulseInterval(fPulseRate);
	}
}

void BWindow::HandlePulse()
{
	// Walks the tree with a stack instead of recursion. Children are pushed last to first so that
	// the first is popped first: a view A with children B and C is visited as A, B, C.
	std::vector<BView*> pending = {fTopView.get()};
	while (!pending.empty()) {
		BView* view = pending.back();
		pending.pop_back();
		if ((view->Flags() & B_PULSE_NEEDED) != 0)
			view->Pulse();
		for (int32 i = view->CountChildren() - 1; i >= 0; i--)
			pending.push_back(view->ChildAt(i));
	}
}

void BWindow::ApplySize(float width, float height)
{
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	// The old pixels are copied to the top left of the new buffer, so the window keeps its picture
	// until the views have redrawn it.
	CairoSurface buffer(cairo_image_surface_create(
		CAIRO_FORMAT_RGB24, DisplayBackend::PixelExtent(width), DisplayBackend::PixelExtent(height)));
	CairoContext cr(cairo_create(buffer.get()));
	cairo_set_source_surface(cr.get(), fBuffer.get(), 0, 0);
	cairo_paint(cr.get());
	fCairo = std::move(cr);
	fBuffer = std::move(buffer);
	// Drops invalid areas that a smaller window no longer has. The new buffer is in place before
	// the top view is resized, so anything drawn from here on goes into it.
	fInvalid.IntersectWith(Bounds());
	fTopView->ResizeTo(width, height);
	InvalidateWindowRect(Bounds());
}

void BWindow::SetTitle(const char* title)
{
	AssertLocked("BWindow::SetTitle");
	fTitle = title != nullptr ? title : "";
	// The title doubles as the looper's name.
	SetName(fTitle.c_str());
	if (fDisplay != nullptr)
		fDisplay->SetTitle(fDisplayId, fTitle.c_str());
}

// Views

void BWindow::AddChild(BView* child, BView* before)
{
	AssertLocked("BWindow::AddChild");
	fTopView->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	AssertLocked("BWindow::RemoveChild");
	return fTopView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	AssertLocked("BWindow::CountChildren");
	return fTopView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	AssertLocked("BWindow::ChildAt");
	return fTopView->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
	AssertLocked("BWindow::FindView");
	// The search starts at the children, so the window's own top view cannot be found by its name.
	for (int32 i = 0; i < fTopView->CountChildren(); i++) {
		if (BView* found = fTopView->ChildAt(i)->FindView(name))
			return found;
	}
	return nullptr;
}

// Walks down from the top view, at each level into the child under the point, until no child
// contains it; that view is the answer. A point over nothing but the top view gives null.
BView* BWindow::FindView(BPoint where) const
{
	AssertLocked("BWindow::FindView");
	BView* view = fTopView.get();
	for (;;) {
		BView* hit = nullptr;
		// Last to first, because later siblings are drawn over earlier ones and the uppermost must
		// win. The visible rectangle is clipped by the ancestors, so a part scrolled out of sight
		// is not hit.
		for (int32 i = view->CountChildren() - 1; i >= 0; i--) {
			BView* child = view->ChildAt(i);
			if (child->fHiddenLevel == 0 && child->VisibleWindowRect().Contains(where)) {
				hit = child;
				break;
			}
		}
		if (hit == nullptr)
			return view == fTopView.get() ? nullptr : view;
		view = hit;
	}
}

// Must run for each view that leaves the window, or the pointers cleared here would outlive it.
// Shortcuts aimed at the view stay, but their messages go to the window from then on.
void BWindow::ViewRemoved(BView* view)
{
	if (fFocus == view)
		fFocus = nullptr;
	if (fMouseView == view)
		fMouseView = nullptr;
	if (fLastMouseView == view)
		fLastMouseView = nullptr;
	if (fDefaultButton == view)
		fDefaultButton = nullptr;
	if (fKeyMenuBar == view)
		fKeyMenuBar = nullptr;
	for (Shortcut& shortcut : fShortcuts) {
		if (shortcut.target == view)
			shortcut.target = this;
	}
}

void BWindow::NavigateFocus(bool forward)
{
	AssertLocked("BWindow::NavigateFocus");
	// The order is built afresh on each call, so views added, hidden or disabled since the last
	// one are taken into account.
	std::vector<BView*> order;
	std::vector<BView*> pending = {fTopView.get()};
	// Depth first, children in their order.
	while (!pending.empty()) {
		BView* view = pending.back();
		pending.pop_back();
		if (view != fTopView.get() && view->IsNavigableNow())
			order.push_back(view);
		for (int32 i = view->CountChildren() - 1; i >= 0; i--)
			pending.push_back(view->ChildAt(i));
	}
	if (order.empty())
		return;
	// The ends wrap round: with three views, forward from 2 gives (2 + 1) % 3 = 0 and backward
	// from 0 gives (0 + 3 - 1) % 3 = 2. Adding the size first keeps the unsigned index from going
	// below 0. If the focus is not in the list, the first or last view gets it.
	auto at = std::find(order.begin(), order.end(), fFocus);
	size_t next;
	if (at == order.end())
		next = forward ? 0 : order.size() - 1;
	else if (forward)
		next = (size_t(at - order.begin()) + 1) % order.size();
	else
		next = (size_t(at - order.begin()) + order.size() - 1) % order.size();
	order[next]->MakeFocus(true);
}

void BWindow::SetDefaultButton(BButton* button)
{
	AssertLocked("BWindow::SetDefaultButton");
	if (button == fDefaultButton)
		return;
	BButton* old = fDefaultButton;
	// Set before the buttons are told, so a call back into this function with the same button ends
	// at the test above.
	fDefaultButton = button;
	if (old != nullptr)
		old->MakeDefault(false);
	if (button != nullptr)
		button->MakeDefault(true);
}

// Shortcuts

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
	AssertLocked("BWindow::AddShortcut");
	// A key and its modifiers have one shortcut at most, so a new one replaces the old. The window
	// owns the message from here on. The key is stored in lower case and Command is added: 'S'
	// with no modifiers becomes 's' with Command.
	RemoveShortcut(key, modifiers);
	fShortcuts.push_back(Shortcut{uint32(tolower(int(key))), modifiers | B_COMMAND_KEY, std::unique_ptr<BMessage>(message),
		target != nullptr ? target : this});
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	AssertLocked("BWindow::RemoveShortcut");
	// The same normalising as in AddShortcut, without which the comparison below would miss.
	key = uint32(tolower(int(key)));
	modifiers |= B_COMMAND_KEY;
	for (auto it = fShortcuts.begin(); it != fShortcuts.end(); ++it) {
		if (it->key == key && it->modifiers == modifiers) {
			fShortcuts.erase(it);
			return;
		}
	}
}

bool BWindow::HasShortcut(uint32 key, uint32 modifiers) const
{
	key = uint32(tolower(int(key)));
	modifiers |= B_COMMAND_KEY;
	for (const Shortcut& shortcut : fShortcuts) {
		if (shortcut.key == key && shortcut.modifiers == modifiers)
			return true;
	}
	return false;
}

bool BWindow::HandleShortcut(const char* bytes, uint32 modifiers)
{
	// Only keys that give a single byte can be shortcuts; a character of several UTF-8 bytes goes
	// on to the other key handling.
	if ((modifiers & B_COMMAND_KEY) == 0 || bytes[0] == '\0' || bytes[1] != '\0')
		return false;
	uint32 key = uint32(tolower(uint8(bytes[0])));
	constexpr uint32 kRelevant = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;
	// The first match in the order of adding wins. With Control held, shortcuts for S and for
	// Control with S both fit, and the one added earlier is sent.
	for (const Shortcut& shortcut : fShortcuts) {
		if (shortcut.key != key)
			continue;
		// Ctrl and Alt both count as Command, so the extra bits they bring
		// only matter when the shortcut asks for them.
		uint32 wanted = shortcut.modifiers & kRelevant;
		if ((modifiers & wanted) != wanted)
			continue;
		// Shift is the exception among the extra modifiers: Shift with S does not set off a
		// shortcut for plain S, so the two can have different messages.
		if ((wanted & B_SHIFT_KEY) == 0 && (modifiers & B_SHIFT_KEY) != 0)
			continue;
		// A copy is posted, since the original must serve the next key press. If the target is not
		// among the window's handlers, the window gets the message itself.
		BMessage copy(*shortcut.message);
		PostMessage(&copy, IndexOf(shortcut.target) >= 0 ? shortcut.target : this);
		return true;
	}
	return false;
}

// Input

void BWindow::HandleMouseDown(BMessage* message)
{
	BPoint where;
	if (FindPoint(message, "where", &where) != B_OK)
		return;
	// The click that activates the window also reaches the view under it.
	if (!fActive)
		Activate();
	BView* view = FindView(where);
	// Until the button is released, this view gets the mouse messages wherever the pointer is. It
	// is stored before the hook runs, so ViewRemoved can clear it if the hook removes the view.
	fMouseView = view;
	if (view != nullptr)
		view->MouseDown(view->ConvertFromWindow(where));
}

void BWindow::HandleMouseUp(BMessage* message)
{
	BPoint where;
	if (FindPoint(message, "where", &where) != B_OK)
		return;
	// The release goes to the view that got the press, even if the pointer has left it. The field
	// is cleared before the hook, which thus runs with the capture already over.
	BView* view = fMouseView != nullptr ? fMouseView : FindView(where);
	fMouseView = nullptr;
	if (view != nullptr)
		view->MouseUp(view->ConvertFromWindow(where));
}

void BWindow::HandleMouseMoved(BMessage* message)
{
	BPoint where;
	if (FindPoint(message, "where", &where) != B_OK)
		return;
	BView* under = FindView(where);
	// While a view holds the mouse, other views hear nothing of the pointer passing over them,
	// though fLastMouseView keeps up with it. Without a capture, a newly entered view gets
	// B_ENTERED_VIEW here and B_INSIDE_VIEW below for the same message.
	if (under != fLastMouseView) {
		if (fLastMouseView != nullptr && fLastMouseView != fMouseView)
			fLastMouseView->MouseMoved(fLastMouseView->ConvertFromWindow(where), B_EXITED_VIEW, nullptr);
		fLastMouseView = under;
		if (under != nullptr && fMouseView == nullptr)
			under->MouseMoved(under->ConvertFromWindow(where), B_ENTERED_VIEW, nullptr);
	}
	if (fMouseView != nullptr) {
		BPoint local = fMouseView->ConvertFromWindow(where);
		fMouseView->MouseMoved(local, fMouseView->Bounds().Contains(local) ? B_INSIDE_VIEW : B_OUTSIDE_VIEW, nullptr);
	} else if (under != nullptr) {
		under->MouseMoved(under->ConvertFromWindow(where), B_INSIDE_VIEW, nullptr);
	}
}

void BWindow::HandleWheel(BMessage* message)
{
	BPoint where;
	if (FindPoint(message, "where", &where) != B_OK)
		return;
	float dx = 0;
	float dy = 0;
	message->FindFloat("be:wheel_delta_x", &dx);
	message->FindFloat("be:wheel_delta_y", &dy);
	// The innermost view under the pointer that is a bar, is scrolled by
	// bars, or holds them, takes the turn.
	for (BView* view = FindView(where); view != nullptr; view = view->Parent()) {
		BScrollBar* horizontal = view->ScrollBar(B_HORIZONTAL);
		BScrollBar* vertical = view->ScrollBar(B_VERTICAL);
		// ScrollBar is not virtual in BView, so the scroll view's own bars are reached only
		// through its own type.
		if (auto* scrollView = dynamic_cast<BScrollView*>(view)) {
			horizontal = scrollView->ScrollBar(B_HORIZONTAL);
			vertical = scrollView->ScrollBar(B_VERTICAL);
		}
		if (auto* bar = dynamic_cast<BScrollBar*>(view)) {
			// A plain wheel turns a horizontal bar too.
			bar->ScrollByWheel(bar->Orientation() == B_VERTICAL ? dy : (dx != 0 ? dx : dy));
			return;
		}
		if (vertical == nullptr && horizontal == nullptr)
			continue;
		if (vertical != nullptr && dy != 0)
			vertical->ScrollByWheel(dy);
		// With only a horizontal bar, a plain turn of dy = 3 scrolls sideways by 3; with both bars
		// it moves the vertical one alone. The turn is used up here even if no bar moved, so outer
		// views do not scroll instead.
		if (horizontal != nullptr && (dx != 0 || vertical == nullptr))
			horizontal->ScrollByWheel(dx != 0 ? dx : dy);
		return;
	}
}

void BWindow::HandleKeyDown(BMessage* message)
{
	const char* bytes = nullptr;
	if (message->FindString("bytes", &bytes) != B_OK || bytes[0] == '\0')
		return;
	int32 modifiers = 0;
	message->FindInt32("modifiers", &modifiers);
	int32 length = int32(strlen(bytes));
	// Keys are offered in a fixed order: shortcuts, menu keys, the default button for Enter, then
	// the focus view. Each taker ends the search.
	if (HandleShortcut(bytes, uint32(modifiers)) || HandleMenuKey(message, bytes, uint32(modifiers)))
		return;
	// A focused button keeps Enter for itself; otherwise the default button takes it, ahead of the
	// focus view.
	if (bytes[0] == B_ENTER && fDefaultButton != nullptr && fDefaultButton->IsEnabled()
		&& !fDefaultButton->IsHidden() && dynamic_cast<BButton*>(fFocus) == nullptr) {
		fDefaultButton->KeyDown(bytes, length);
		return;
	}
	// With a focus, Tab is left to that view's KeyDown; without one, it gives the focus to the
	// first view, or with Shift to the last.
	if (fFocus != nullptr)
		fFocus->KeyDown(bytes, length);
	else if (bytes[0] == B_TAB)
		NavigateFocus((uint32(modifiers) & B_SHIFT_KEY) == 0);
}

void BWindow::HandleKeyUp(BMessage* message)
{
	const char* bytes = nullptr;
	if (message->FindString("bytes", &bytes) != B_OK)
		return;
	// Releases are not matched with presses: the focus view also gets the release of a key whose
	// press was taken by a shortcut or the default button.
	if (fFocus != nullptr)
		fFocus->KeyUp(bytes, int32(strlen(bytes)));
}

void BWindow::HandleResized(BMessage* message)
{
	float width = 0;
	float height = 0;
	if (message->FindFloat("width", &width) != B_OK || message->FindFloat("height", &height) != B_OK)
		return;
	// Each resize by the program comes back once; while later ones are on
	// their way, an earlier one's size is already out of date.
	bool stale = fPendingResizes > 1;
	// After resizing to 200 and then 300, two reports are due. The one for 200 finds a count of 2
	// and is not applied, which would undo the second resize; the one for 300 finds 1 and equals
	// the frame already. The hook below is called for both.
	if (fPendingResizes > 0)
		fPendingResizes--;
	if (!stale && (width != fFrame.Width() || height != fFrame.Height()))
		ApplySize(width, height);
	FrameResized(width, height);
}

void BWindow::HandleMoved(BMessage* message)
{
	BPoint where;
	if (FindPoint(message, "where", &where) != B_OK)
		return;
	fFrame.OffsetTo(where);
	FrameMoved(where);
}

void BWindow::HandleActivated(BMessage* message)
{
	bool active = false;
	// A repeated state is dropped, so the hooks run once per change.
	if (message->FindBool("active", &active) != B_OK || active == fActive)
		return;
	fActive = active;
	if (!active) {
		bool ownWindow = false;
		message->FindBool("own_window", &ownWindow);
		// Recorded on losing activation only, so it keeps its value while the window is active.
		fLostToOwnWindow = ownWindow;
	}
	WindowActivated(active);
	std::vector<BView*> pending = {fTopView.get()};
	while (!pending.empty()) {
		BView* view = pending.back();
		pending.pop_back();
		view->WindowActivated(active);
		for (int32 i = 0; i < view->CountChildren(); i++)
			pending.push_back(view->ChildAt(i));
	}
}

void BWindow::HandleExposed(BMessage* message)
{
	BRect rect;
	// The back buffer still holds these pixels, so they are marked for presenting and no view has
	// to draw.
	if (FindRect(message, "rect", &rect) == B_OK)
		AddDirty(rect & Bounds());
}

// Drawing

void BWindow::InvalidateWindowRect(BRect rect)
{
	rect = rect & Bounds();
	if (!rect.IsValid())
		return;
	// Rounded outwards to whole pixels, so that partly covered ones are redrawn too: 10.4 to 20.2
	// becomes 10 to 21. Rounding up can pass the window's edge, hence the second clipping.
	BRect pixels(std::floor(rect.left), std::floor(rect.top), std::ceil(rect.right), std::ceil(rect.bottom));
	fInvalid.Include(pixels & Bounds());
	// One update message in the queue is enough for any number of areas. During an update none is
	// posted here; DrawUpdate does that at its end.
	if (!fUpdatePosted && !fInUpdate) {
		fUpdatePosted = true;
		PostMessage(kMsgUpdate);
	}
}

void BWindow::DrawUpdate()
{
	// The region is copied and fInvalid emptied before drawing, so what views invalidate meanwhile
	// gathers separately and is not lost.
	fUpdateRegion = fInvalid;
	fInvalid.MakeEmpty();
	fInUpdate = true;
	fTopView->DrawTree(fUpdateRegion);
	fInUpdate = false;
	fUpdateRegion.MakeEmpty();
	// Views invalidated while drawing are drawn with the next update.
	if (!fInvalid.IsEmpty() && !fUpdatePosted) {
		fUpdatePosted = true;
		PostMessage(kMsgUpdate);
	}
}

void BWindow::PresentDirty()
{
	if (!fDirty.IsValid())
		return;
	BRect area = fDirty & Bounds();
	// Cleared even if the window is hidden and nothing is presented; Show invalidates the whole
	// window again.
	fDirty = BRect();
	if (fDisplay == nullptr || fDisplayId == 0 || IsHidden() || !area.IsValid())
		return;
	// Cairo may hold back drawing, and must finish it before the surface's pixels are read
	// directly.
	cairo_surface_flush(fBuffer.get());
	fDisplay->Present(fDisplayId, fBuffer.get(), area);
}

void BWindow::UpdateIfNeeded()
{
	AssertLocked("BWindow::UpdateIfNeeded");
	if (!IsLocked())
		return;
	if (!fInvalid.IsEmpty())
		DrawUpdate();
	// Done even when nothing was invalid, because exposed areas are marked in fDirty alone.
	PresentDirty();
}

// Menus

void BWindow::TrackMenus(BMenuBar* bar, int32 index, bool byKeyboard)
{
	// One menu session at a time, and only for a bar in this window.
	if (bar == nullptr || bar->Window() != this || fMenuTracker != nullptr)
		return;
	fAltAlone = false;
	fMenuTracker = std::make_unique<MenuTracker>(this, bar, index,
		byKeyboard ? MenuTracker::kByKeyboard : MenuTracker::kByMouse);
	// Tracking can be over as soon as it begins; it must then be ended here instead of waiting for
	// input.
	if (fMenuTracker->IsDone())
		EndMenuTracking();
}

void BWindow::HandleMenuInput(BMessage* message)
{
	fMenuTracker->HandleInput(message);
	if (fMenuTracker->IsDone())
		EndMenuTracking();
}

void BWindow::EndMenuTracking()
{
	if (fMenuTracker == nullptr)
		return;
	fMenuTracker->Finish();
	fMenuTracker.reset();
}

bool BWindow::HandleMenuKey(BMessage* message, const char* bytes, uint32 modifiers)
{
	if (fKeyMenuBar == nullptr || fKeyMenuBar->IsHidden())
		return false;
	int32 key = 0;
	message->FindInt32("key", &key);
	// Function keys share one byte, so the key code has to tell which was pressed. F10 opens the
	// first menu.
	if (bytes[0] == B_FUNCTION_KEY && key == B_F10_KEY) {
		TrackMenus(fKeyMenuBar, 0, true);
		return true;
	}
	if ((modifiers & B_COMMAND_KEY) == 0 || bytes[0] == '\0' || bytes[1] != '\0')
		return false;
	BMenuItem* item = FindShortcutItem(fKeyMenuBar, uint32(uint8(bytes[0])), modifiers);
	if (item == nullptr)
		return false;
	// The program brings its items up to date as for opening the menus.
	MenusBeginning();
	// Read after MenusBeginning, which may just have enabled or disabled the item.
	bool enabled = item->IsEnabled();
	MenusEnded();
	if (enabled)
		item->Invoke();
	// A disabled item uses up the key as well, so it does not reach the focus view as typing.
	return true;
}

void BWindow::HandleModifiersChanged(BMessage* message)
{
	// Alt pressed and released with nothing in between opens the menus.
	int32 modifiers = 0;
	int32 old = 0;
	message->FindInt32("modifiers", &modifiers);
	message->FindInt32("be:old_modifiers", &old);
	bool altNow = (modifiers & B_OPTION_KEY) != 0;
	bool altBefore = (old & B_OPTION_KEY) != 0;
	if (altNow && !altBefore) {
		// Command is allowed because Alt counts as Command too, and Caps Lock because it may
		// simply be on.
		fAltAlone = (modifiers & ~(B_OPTION_KEY | B_COMMAND_KEY | B_CAPS_LOCK)) == 0;
	} else if (!altNow && altBefore) {
		bool open = fAltAlone && (modifiers & ~B_CAPS_LOCK) == 0;
		fAltAlone = false;
		if (open && fKeyMenuBar != nullptr && !fKeyMenuBar->IsHidden())
			TrackMenus(fKeyMenuBar, 0, true);
	} else {
		// Some other modifier changed, so Alt is no longer alone: pressing Alt, tapping Shift and
		// releasing Alt opens nothing.
		fAltAlone = false;
	}
}
