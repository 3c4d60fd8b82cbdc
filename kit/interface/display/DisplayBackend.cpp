/*
 * Opens the process's one display on demand and gives the backends their shared helpers. The
 * environment picks the backend once, and the outcome, display or error text, is kept in file
 * statics that later calls read. The helpers copy buffer pixels to a target surface and turn
 * window changes into messages sent through a messenger.
 */
#include "kit/interface/display/DisplayBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kit/app/Message.h"
#include "kit/interface/GeometryFields.h"
#include "kit/interface/display/OffscreenDisplay.h"
#include "kit/interface/display/OwnedPointers.h"
#include "kit/interface/display/X11Clipboard.h"
#include "kit/interface/display/X11Display.h"

namespace {

std::once_flag sOpenOnce;
DisplayBackend* sDisplay = nullptr; // lives as long as the process
std::string sOpenError;

void OpenOnce()
{
	const char* kind = getenv("KIT_DISPLAY");
	if (kind != nullptr && strcmp(kind, "offscreen") == 0) {
		sDisplay = new OffscreenDisplay();
		return;
	}
	const char* display = getenv("DISPLAY");
	if (display == nullptr || display[0] == '\0') {
		sOpenError = "Cannot open the display: DISPLAY is not set (KIT_DISPLAY=offscreen draws without one)";
		return;
	}
	sDisplay = X11Display::Connect(&sOpenError);
	// The system clipboard follows the display: offscreen it stays the
	// store inside the process.
	if (sDisplay != nullptr) {
		if (X11Clipboard* clipboard = X11Clipboard::Connect())
			SystemClipboard::Install(clipboard);
	}
}

} // namespace

DisplayBackend* DisplayBackend::Open(std::string* error)
{
	// Concurrent first callers wait here until the one attempt ends, so the statics can be read
	// below without a lock. A failure is kept too: changing the environment later does not cause a
	// retry.
	std::call_once(sOpenOnce, OpenOnce);
	if (sDisplay == nullptr && error != nullptr)
		*error = sOpenError;
	return sDisplay;
}

int DisplayBackend::PixelExtent(float extent)
{
	// Extents span pixel centres, hence the extra one: 99 gives 100 pixels, 99.6 gives 101, and -5
	// is raised to 1.
	return std::max(1, int(std::lround(extent)) + 1);
}

void DisplayBackend::CopyArea(cairo_surface_t* target, cairo_surface_t* buffer, BRect area)
{
	CairoContext context(cairo_create(target));
	cairo_t* cr = context.get();
	// Replaces the target's pixels instead of blending over them.
	cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
	cairo_set_source_surface(cr, buffer, 0, 0);
	cairo_rectangle(cr, std::floor(area.left), std::floor(area.top), std::floor(area.Width()) + 1,
		std::floor(area.Height()) + 1);
	cairo_fill(cr);
	// The context must let go of the target before the flush hands over pending drawing.
	context.reset();
	cairo_surface_flush(target);
}

void DisplayBackend::PostResized(const BMessenger& target, float width, float height)
{
	BMessage message(B_WINDOW_RESIZED);
	message.AddFloat("width", width);
	message.AddFloat("height", height);
	target.SendMessage(&message);
}

void DisplayBackend::PostMoved(const BMessenger& target, BPoint where)
{
	BMessage message(B_WINDOW_MOVED);
	AddPoint(&message, "where", where);
	target.SendMessage(&message);
}

void DisplayBackend::PostActivated(const BMessenger& target, bool active, bool toOwnWindow)
{
	BMessage message(B_WINDOW_ACTIVATED);
	message.AddBool("active", active);
	// Only a loss carries this field.
	if (!active)
		message.AddBool("own_window", toOwnWindow);
	target.SendMessage(&message);
}
