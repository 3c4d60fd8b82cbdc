#include "kit/interface/display/OffscreenDisplay.h"

#include <algorithm>

#include "kit/app/ChangeNotice.h"

namespace {

CairoSurface NewImage(BRect frame)
{
	CairoSurface image(cairo_image_surface_create(CAIRO_FORMAT_RGB24,
		DisplayBackend::PixelExtent(frame.Width()), DisplayBackend::PixelExtent(frame.Height())));
	// An unpresented window shows white, as a freshly mapped X window does.
	CairoContext cr(cairo_create(image.get()));
	cairo_set_source_rgb(cr.get(), 1, 1, 1);
	cairo_paint(cr.get());
	return image;
}

// Declared before a change's lock guard: notes the change once the lock is
// let go, so that a woken waiter does not block on it.
struct NoteChange {
	~NoteChange() { ChangeNotice::Note(); }
};

} // namespace

OffscreenDisplay::OffscreenDisplay() = default;

OffscreenDisplay::~OffscreenDisplay() = default;

OffscreenDisplay* OffscreenDisplay::Instance()
{
	return dynamic_cast<OffscreenDisplay*>(DisplayBackend::Open());
}

OffscreenDisplay::Window* OffscreenDisplay::Find(int32 id)
{
	auto it = fWindows.find(id);
	return it != fWindows.end() ? &it->second : nullptr;
}

void OffscreenDisplay::Raise(int32 id)
{
	fStack.erase(std::remove(fStack.begin(), fStack.end(), id), fStack.end());
	fStack.push_back(id);
}

void OffscreenDisplay::SetActive(int32 id)
{
	if (id == fActive)
		return;
	// Every window on this display is the program's own.
	if (Window* old = Find(fActive))
		PostActivated(old->spec.target, false, Find(id) != nullptr);
	fActive = id;
	if (Window* now = Find(fActive))
		PostActivated(now->spec.target, true);
}

int32 OffscreenDisplay::CreateWindow(const WindowSpec& spec)
{
	NoteChange noted;
	std::lock_guard<std::mutex> lock(fLock);
	int32 id = fNextId++;
	Window& window = fWindows[id];
	window.spec = spec;
	window.image = NewImage(spec.frame);
	return id;
}

void OffscreenDisplay::DestroyWindow(int32 id)
{
	NoteChange noted;
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return;
	if (fGrab == id)
		fGrab = 0;
	fWindows.erase(id);
	fStack.erase(std::remove(fStack.begin(), fStack.end(), id), fStack.end());
	if (fActive == id) {
		fActive = 0;
		if (!fStack.empty())
			SetActive(fStack.back());
	}
}

void OffscreenDisplay::SetTitle(int32 id, const char* title)
{
	NoteChange noted;
	std::lock_guard<std::mutex> lock(fLock);
	if (Window* window = Find(id))
		window->spec.title = title != nullptr ? title : "";
}

void OffscreenDisplay::ShowWindow(int32 id)
{
	NoteChange noted;
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return;
	window->shown = true;
	Raise(id);
	if ((window->spec.flags & B_AVOID_FOCUS) == 0)
		SetActive(id);
}

void OffscreenDisplay::HideWindow(int32 id)
{
	NoteChange noted;
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return;
	window->shown = false;
	fStack.erase(std::remove(fStack.begin(), fStack.end(), id), fStack.end());
	if (fActive == id)
		SetActive(fStack.empty() ? 0 : fStack.back());
}

void OffscreenDisplay::ActivateWindow(int32 id)
{
	NoteChange noted;
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr || !window->shown)
		return;
	Raise(id);
	SetActive(id);
}

void OffscreenDisplay::MoveWindow(int32 id, BPoint where)
{
	NoteChange noted;
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return;
	if (window->spec.frame.LeftTop() == where)
		return;
	window->spec.frame.OffsetTo(where);
	PostMoved(window->spec.target, where);
}

void OffscreenDisplay::ResizeWindow(int32 id, float width, float height)
{
	NoteChange noted;
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return;
	BRect& frame = window->spec.frame;
	if (frame.Width() == width && frame.Height() == height)
		return;
	frame.right = frame.left + width;
	frame.bottom = frame.top + height;
	window->image = NewImage(frame);
	PostResized(window->spec.target, width, height);
}

void OffscreenDisplay::Present(int32 id, cairo_surface_t* buffer, BRect area)
{
	NoteChange noted;
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr || buffer == nullptr)
		return;
	CopyArea(window->image.get(), buffer, area);
}

void OffscreenDisplay::GetPointer(int32 id, BPoint* where, uint32* buttons)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (where != nullptr)
		*where = window != nullptr ? window->pointer : BPoint();
	if (buttons != nullptr)
		*buttons = window != nullptr ? window->buttons : 0;
}

void OffscreenDisplay::SetPointer(int32 id, BPoint where, uint32 buttons)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (Window* window = Find(id)) {
		window->pointer = where;
		window->buttons = buttons;
	}
}

int32 OffscreenDisplay::ActiveWindow()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fActive;
}

bool OffscreenDisplay::IsShown(int32 id)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	return window != nullptr && window->shown;
}

BRect OffscreenDisplay::WindowFrame(int32 id)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	return window != nullptr ? window->spec.frame : BRect();
}

std::string OffscreenDisplay::Title(int32 id)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	return window != nullptr ? window->spec.title : std::string();
}

cairo_surface_t* OffscreenDisplay::CopyImage(int32 id)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return nullptr;
	int width = cairo_image_surface_get_width(window->image.get());
	int height = cairo_image_surface_get_height(window->image.get());
	CairoSurface copy(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
	CairoContext cr(cairo_create(copy.get()));
	cairo_set_source_surface(cr.get(), window->image.get(), 0, 0);
	cairo_paint(cr.get());
	cr.reset();
	cairo_surface_flush(copy.get());
	return copy.release(); // the caller's
}

status_t OffscreenDisplay::WritePNG(int32 id, const char* path)
{
	CairoSurface image(CopyImage(id));
	if (image == nullptr)
		return B_BAD_VALUE;
	cairo_status_t status = cairo_surface_write_to_png(image.get(), path);
	return status == CAIRO_STATUS_SUCCESS ? B_OK : B_IO_ERROR;
}

void OffscreenDisplay::GrabInput(int32 id)
{
	NoteChange noted;
	std::lock_guard<std::mutex> lock(fLock);
	if (Find(id) != nullptr)
		fGrab = id;
}

void OffscreenDisplay::UngrabInput(int32 id)
{
	NoteChange noted;
	std::lock_guard<std::mutex> lock(fLock);
	if (fGrab == id)
		fGrab = 0;
}

int32 OffscreenDisplay::InputGrab(BMessenger* target)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(fGrab);
	if (window == nullptr)
		return 0;
	if (target != nullptr)
		*target = window->spec.target;
	return fGrab;
}
