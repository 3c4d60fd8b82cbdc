/*
 * Keeps a tree of views inside a window and draws it through cairo. Each frame lies in the
 * parent's coordinates, while a view's own coordinates are shifted by its scroll origin, so
 * conversions climb the parents to reach window coordinates. Moving, scrolling or hiding a view
 * paints nothing at once: it hands window rectangles to the window, and DrawTree later paints
 * parents before children. Drawing calls go to the picture being recorded, if there is one, or
 * else run between BeginDraw and EndDraw on the window's shared context. Once a view has a window,
 * changing it needs that window's lock.
 */
#include "kit/interface/View.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>

#include "kit/app/Message.h"
#include "kit/interface/Picture.h"
#include "kit/interface/Region.h"
#include "kit/interface/ScrollBar.h"
#include "kit/interface/Window.h"
#include "kit/interface/display/DisplayBackend.h"
#include "kit/interface/display/TextEngine.h"

namespace {

// A view in a window is changed and drawn only by the holder of the
// window's lock.
void AssertWindowLocked(const BView* view, const char* call)
{
	// A view outside a window has no lock to check, so a tree can be built before it is attached.
	if (BWindow* window = view->Window())
		window->AssertLocked(call);
}

enum Shape { kRectShape, kEllipseShape, kRoundRectShape };

// How far an edge moves when its parent grows by `delta`, by its rule.
float EdgeDelta(uint32 rule, float delta, float fallback)
{
	switch (rule) {
	case 0:
		// Rule 0 names no parent edge. ApplyParentResize passes 0 for the left and top edges, and
		// the left or top movement for the right and bottom ones, so an unruled far edge follows
		// the near one and the size stays.
		return fallback;
	case 3: // bottom
	case 4: // right
		return delta;
	case 5: // centre
		return delta / 2;
	default: // top, left
		return 0;
	}
}

// Only adds to the current path; the caller fills or strokes it. The radii matter to the round
// rectangle alone.
void AddShapePath(cairo_t* cr, int shape, double x, double y, double w, double h, double rx, double ry)
{
	switch (shape) {
	case kEllipseShape:
		if (w <= 0 || h <= 0)
			return;
		// A unit circle is scaled to the ellipse. The scale is undone before the caller strokes,
		// so the pen keeps an even width; the path itself survives the restore. A zero scale would
		// put the context into an error state, hence the size check above.
		cairo_save(cr);
		cairo_translate(cr, x + w / 2, y + h / 2);
		cairo_scale(cr, w / 2, h / 2);
		cairo_new_sub_path(cr);
		cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
		cairo_restore(cr);
		break;
	case kRoundRectShape: {
		// Radii stop at half the side so that opposite corners meet but never overlap: with w =
		// 10, an rx of 8 becomes 5.
		rx = std::min(rx, w / 2);
		ry = std::min(ry, h / 2);
		if (rx <= 0 || ry <= 0) {
			cairo_rectangle(cr, x, y, w, h);
			return;
		}
		cairo_new_sub_path(cr);
		// Arc centres with their start angles, clockwise from the top right. Each arc turns a
		// quarter, and cairo joins it to the previous one with a straight line, which gives the
		// sides.
		const double corners[4][3] = {
			{x + w - rx, y + ry, -M_PI / 2}, {x + w - rx, y + h - ry, 0}, {x + rx, y + h - ry, M_PI / 2},
			{x + rx, y + ry, M_PI}};
		for (const auto& c : corners) {
			cairo_save(cr);
			cairo_translate(cr, c[0], c[1]);
			cairo_scale(cr, rx, ry);
			cairo_arc(cr, 0, 0, 1, c[2], c[2] + M_PI / 2);
			cairo_restore(cr);
		}
		cairo_close_path(cr);
		break;
	}
	default:
		cairo_rectangle(cr, x, y, w, h);
		break;
	}
}

} // namespace

// The resizing mode lives in the low 16 bits and the flags in the high 16, so each mask drops the
// bits that belong to the other.
BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name), fFrame(frame), fResizingMode(resizingMode & 0xffff), fFlags(flags & 0xffff0000u)
{
}

BView::~BView()
{
	for (BScrollBar* bar : {fHorizontalBar, fVerticalBar}) {
		if (bar != nullptr)
			bar->SetTarget(nullptr);
	}
	// The derived part of this view is already destroyed here, so the detach hooks reach BView's
	// empty versions for it. A subclass can't count on its own overrides being called during
	// deletion; the children are still whole and get theirs.
	if (fParent != nullptr)
		fParent->RemoveChild(this);
	// A view owns its children. Each is unlinked before it is deleted, so its destructor finds no
	// parent and doesn't touch this list again.
	while (!fChildren.empty()) {
		BView* child = fChildren.back();
		RemoveChild(child);
		delete child;
	}
}

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::KeyUp(const char*, int32) {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::WindowActivated(bool) {}
void BView::Pulse() {}

// Handles Tab alone, moving the focus one way, or the other way with Shift. The modifiers come
// from the message the window is handling; without one, Shift counts as up.
void BView::KeyDown(const char* bytes, int32 numBytes)
{
	if (fWindow == nullptr || numBytes < 1 || bytes[0] != B_TAB)
		return;
	int32 modifiers = 0;
	if (BMessage* message = fWindow->CurrentMessage())
		message->FindInt32("modifiers", &modifiers);
	fWindow->NavigateFocus((uint32(modifiers) & B_SHIFT_KEY) == 0);
}

void BView::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

void BView::MakeFocus(bool focus)
{
	AssertWindowLocked(this, "BView::MakeFocus");
	if (fWindow == nullptr)
		return;
	if (focus) {
		BView* old = fWindow->fFocus;
		if (old == this)
			return;
		// The new focus is stored before the old view is told. The old view's MakeFocus(false)
		// then finds that it is no longer the focus and leaves the new one in place.
		fWindow->fFocus = this;
		if (old != nullptr)
			old->MakeFocus(false);
	} else if (fWindow->fFocus == this) {
		fWindow->fFocus = nullptr;
	}
}

bool BView::IsFocus() const
{
	return fWindow != nullptr && fWindow->fFocus == this;
}

bool BView::IsNavigableNow() const
{
	return (fFlags & B_NAVIGABLE) != 0 && !IsHidden();
}

void BView::SetFlags(uint32 flags)
{
	AssertWindowLocked(this, "BView::SetFlags");
	fFlags = flags & 0xffff0000u;
	// A view that has no window yet gets its pulses started by AttachTo instead.
	if ((fFlags & B_PULSE_NEEDED) != 0 && fWindow != nullptr)
		fWindow->StartPulses();
}

// The tree

void BView::AddChild(BView* child, BView* before)
{
	AssertWindowLocked(this, "BView::AddChild");
	// A child that already has a parent or window is ignored without notice; it must be removed
	// from there first.
	if (child == nullptr || child->fParent != nullptr || child->fWindow != nullptr || child == this)
		return;
	// When `before` is null or not a child of this view, find gives the end and the child is
	// appended.
	auto at = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(at, child);
	child->fParent = this;
	if (fWindow != nullptr) {
		// The whole subtree is attached before any AllAttached hook runs, so that hook can rely on
		// its descendants having a window.
		child->AttachTo(fWindow);
		child->CallAllAttached();
		child->Invalidate();
	}
}

bool BView::RemoveChild(BView* child)
{
	AssertWindowLocked(this, "BView::RemoveChild");
	if (child == nullptr || child->fParent != this)
		return false;
	if (fWindow != nullptr) {
		// The area is worked out while the child is still linked, because VisibleWindowRect needs
		// its parents.
		fWindow->InvalidateWindowRect(child->VisibleWindowRect());
		child->CallAllDetached();
		child->DetachFromWindow();
	}
	fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
	child->fParent = nullptr;
	// The child is not deleted: from here it belongs to the caller.
	return true;
}

bool BView::RemoveSelf()
{
	return fParent != nullptr && fParent->RemoveChild(this);
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || size_t(index) >= fChildren.size())
		return nullptr;
	return fChildren[size_t(index)];
}

BView* BView::NextSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	auto& siblings = fParent->fChildren;
	auto it = std::find(siblings.begin(), siblings.end(), this);
	return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
}

BView* BView::PreviousSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	auto& siblings = fParent->fChildren;
	auto it = std::find(siblings.begin(), siblings.end(), this);
	return (it == siblings.end() || it == siblings.begin()) ? nullptr : *(it - 1);
}

// Searches depth first and starts with this view itself, so the first match in tree order wins
// when names repeat.
BView* BView::FindView(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	if (Name() != nullptr && strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	for (BView* child : fChildren) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}

void BView::AttachTo(BWindow* window)
{
	// The window is set and the handler added before the hook, so AttachedToWindow can use both.
	// Parents are attached before their children.
	fWindow = window;
	window->AddHandler(this);
	if ((fFlags & B_PULSE_NEEDED) != 0)
		window->StartPulses();
	AttachedToWindow();
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->AttachTo(window);
}

void BView::CallAllAttached()
{
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->CallAllAttached();
	AllAttached();
}

void BView::CallAllDetached()
{
	// Descendants hear of it first, and the window pointer is still set in all of them, since
	// DetachFromWindow runs afterwards.
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->CallAllDetached();
	AllDetached();
}

void BView::DetachFromWindow()
{
	// The hook runs while the window can still be reached. The pointer is cleared last because
	// ViewRemoved and RemoveHandler are called through it.
	DetachedFromWindow();
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->DetachFromWindow();
	fWindow->ViewRemoved(this);
	fWindow->RemoveHandler(this);
	fWindow = nullptr;
}

// Geometry

BRect BView::Bounds() const
{
	// The size comes from the frame and the position from the scroll origin: a frame of (10, 10,
	// 110, 60) scrolled to (0, 20) has the bounds (0, 20, 100, 70).
	return BRect(fOrigin.x, fOrigin.y, fOrigin.x + fFrame.Width(), fOrigin.y + fFrame.Height());
}

void BView::MoveTo(BPoint where)
{
	AssertWindowLocked(this, "BView::MoveTo");
	if (where == fFrame.LeftTop())
		return;
	// The old place is invalidated before the frame changes and the new one after it, so both get
	// repainted.
	if (fWindow != nullptr)
		fWindow->InvalidateWindowRect(VisibleWindowRect());
	fFrame.OffsetTo(where);
	Invalidate();
	if ((fFlags & B_FRAME_EVENTS) != 0)
		FrameMoved(where);
}

void BView::MoveBy(float dx, float dy)
{
	MoveTo(fFrame.LeftTop() + BPoint(dx, dy));
}

void BView::ResizeTo(float width, float height)
{
	AssertWindowLocked(this, "BView::ResizeTo");
	ResizeBy(width - fFrame.Width(), height - fFrame.Height());
}

void BView::ResizeBy(float dw, float dh)
{
	if (dw == 0 && dh == 0)
		return;
	if (fWindow != nullptr)
		fWindow->InvalidateWindowRect(VisibleWindowRect());
	fFrame.right += dw;
	fFrame.bottom += dh;
	// Children are laid out before FrameResized, so the hook sees them at their new places.
	LayoutChildren(dw, dh);
	Invalidate();
	if ((fFlags & B_FRAME_EVENTS) != 0)
		FrameResized(fFrame.Width(), fFrame.Height());
}

void BView::LayoutChildren(float dw, float dh)
{
	// Moving or resizing a child can call its frame hooks; the index and the size read afresh each
	// round stay valid if a hook makes the list reallocate.
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->ApplyParentResize(dw, dh);
}

void BView::ApplyParentResize(float dw, float dh)
{
	// Four bits per edge, from the top of the word: top, left, bottom, right. If the parent grows
	// by 20, left rule 2 with right rule 4 gives 0 and 20, so the view widens by 20; rule 4 on
	// both gives 20 and 20, so it moves and keeps its width.
	uint32 topRule = (fResizingMode >> 12) & 0xf;
	uint32 leftRule = (fResizingMode >> 8) & 0xf;
	uint32 bottomRule = (fResizingMode >> 4) & 0xf;
	uint32 rightRule = fResizingMode & 0xf;
	float left = EdgeDelta(leftRule, dw, 0);
	float right = EdgeDelta(rightRule, dw, left);
	float top = EdgeDelta(topRule, dh, 0);
	float bottom = EdgeDelta(bottomRule, dh, top);
	if (left != 0 || top != 0)
		MoveBy(left, top);
	// MoveBy has already shifted both edges, so only the difference between them is left to
	// resize.
	if (right != left || bottom != top)
		ResizeBy(right - left, bottom - top);
}

void BView::ScrollTo(BPoint where)
{
	AssertWindowLocked(this, "BView::ScrollTo");
	if (where == fOrigin)
		return;
	// Stored before the bars are told, so a bar that asks for the same position again is stopped
	// by the check above.
	fOrigin = where;
	Invalidate();
	if (fHorizontalBar != nullptr)
		fHorizontalBar->TargetScrolled(where.x);
	if (fVerticalBar != nullptr)
		fVerticalBar->TargetScrolled(where.y);
}

void BView::ScrollBy(float dx, float dy)
{
	ScrollTo(fOrigin + BPoint(dx, dy));
}

BPoint BView::ConvertToParent(BPoint point) const
{
	// With the frame at (10, 10) and the origin at (0, 20), the point (0, 20) becomes (10, 10),
	// the view's top left in its parent.
	return point - fOrigin + fFrame.LeftTop();
}

BPoint BView::ConvertFromParent(BPoint point) const
{
	return point - fFrame.LeftTop() + fOrigin;
}

BRect BView::ConvertToParent(BRect rect) const
{
	return rect.OffsetByCopy(fFrame.LeftTop() - fOrigin);
}

BRect BView::ConvertFromParent(BRect rect) const
{
	return rect.OffsetByCopy(fOrigin - fFrame.LeftTop());
}

BPoint BView::ConvertToWindow(BPoint point) const
{
	BPoint p = ConvertToParent(point);
	return fParent != nullptr ? fParent->ConvertToWindow(p) : p;
}

BPoint BView::ConvertFromWindow(BPoint point) const
{
	BPoint p = fParent != nullptr ? fParent->ConvertFromWindow(point) : point;
	return ConvertFromParent(p);
}

BRect BView::ConvertToWindow(BRect rect) const
{
	// Conversions only shift, never scale, so where the view's zero point lands is the offset for
	// the whole rectangle.
	BPoint offset = ConvertToWindow(B_ORIGIN);
	return rect.OffsetByCopy(offset);
}

BRect BView::ConvertFromWindow(BRect rect) const
{
	BPoint offset = ConvertToWindow(B_ORIGIN);
	return rect.OffsetByCopy(BPoint() - offset);
}

BPoint BView::ConvertToScreen(BPoint point) const
{
	BPoint p = ConvertToWindow(point);
	return fWindow != nullptr ? p + fWindow->Frame().LeftTop() : p;
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	return ConvertFromWindow(fWindow != nullptr ? point - fWindow->Frame().LeftTop() : point);
}

BRect BView::ConvertToScreen(BRect rect) const
{
	return rect.OffsetByCopy(ConvertToScreen(B_ORIGIN));
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	return rect.OffsetByCopy(BPoint() - ConvertToScreen(B_ORIGIN));
}

BRect BView::VisibleWindowRect() const
{
	// Clipped by the bounds of every ancestor, but not by siblings that overlap. A view scrolled
	// out of sight can yield an invalid rectangle, which BeginDraw checks for.
	BRect rect = ConvertToWindow(Bounds());
	for (const BView* p = fParent; p != nullptr; p = p->fParent)
		rect = rect & p->ConvertToWindow(p->Bounds());
	return rect;
}

bool BView::IsHidden() const
{
	for (const BView* v = this; v != nullptr; v = v->fParent) {
		if (v->fHiddenLevel > 0)
			return true;
	}
	return fWindow != nullptr && fWindow->IsHidden();
}

void BView::Hide()
{
	AssertWindowLocked(this, "BView::Hide");
	// Hide calls nest: after two of them it takes two Show calls to bring the view back, and only
	// the first one invalidates.
	if (fHiddenLevel++ > 0 || fWindow == nullptr)
		return;
	fWindow->InvalidateWindowRect(VisibleWindowRect());
	if (fWindow->fFocus != nullptr) {
		// The focus is given up if it is this view or lies anywhere below it. The walk must stop
		// after that, as the focus has changed.
		for (BView* v = fWindow->fFocus; v != nullptr; v = v->fParent) {
			if (v == this) {
				fWindow->fFocus->MakeFocus(false);
				break;
			}
		}
	}
}

void BView::Show()
{
	AssertWindowLocked(this, "BView::Show");
	// A Show without a matching Hide is ignored, which keeps the level from going negative.
	if (fHiddenLevel == 0)
		return;
	if (--fHiddenLevel == 0)
		Invalidate();
}

// State

void BView::SetViewColor(rgb_color color)
{
	AssertWindowLocked(this, "BView::SetViewColor");
	fViewColor = color;
	Invalidate();
}

void BView::SetPenSize(float size)
{
	// A size of 0 is kept as it is, but the drawing code strokes at least one pixel wide.
	fPenSize = std::max(0.0f, size);
}

void BView::SetFont(const BFont* font, uint32 mask)
{
	AssertWindowLocked(this, "BView::SetFont");
	if (font == nullptr)
		return;
	if ((mask & B_FONT_FAMILY_AND_STYLE) != 0) {
		// The style is passed as null and the face copied separately. Nothing is invalidated here,
		// so text already drawn stays until the next redraw.
		fFont.SetFamilyAndStyle(font->Family(), nullptr);
		fFont.SetFace(font->Face());
	}
	if ((mask & B_FONT_SIZE) != 0)
		fFont.SetSize(font->Size());
	if ((mask & B_FONT_FACE) != 0)
		fFont.SetFace(font->Face());
}

void BView::SetFontSize(float size)
{
	fFont.SetSize(size);
}

// Drawing

cairo_t* BView::BeginDraw()
{
	// Returns the window's context, clipped and shifted to this view's coordinates, or null when
	// there is nothing to draw on. Each non-null result must be matched by EndDraw, which undoes
	// the save below; after null, EndDraw must not be called.
	AssertWindowLocked(this, "BView::BeginDraw");
	if (fWindow == nullptr)
		return nullptr;
	for (const BView* v = this; v != nullptr; v = v->fParent) {
		if (v->fHiddenLevel > 0)
			return nullptr;
	}
	cairo_t* cr = fWindow->DrawContext();
	BRect visible = VisibleWindowRect();
	if (cr == nullptr || !visible.IsValid())
		return nullptr;
	BRect pixels(std::floor(visible.left), std::floor(visible.top), std::floor(visible.right),
		std::floor(visible.bottom));
	cairo_save(cr);
	// Right and bottom name the last pixel covered, hence the + 1: from 0 to 9 is ten pixels.
	cairo_rectangle(cr, pixels.left, pixels.top, pixels.Width() + 1, pixels.Height() + 1);
	cairo_clip(cr);
	// During an update the clip is narrowed further to the invalid region. All its rectangles go
	// into one path, because a clip call for each would leave only their intersection.
	if (fWindow->fInUpdate) {
		const BRegion& region = fWindow->fUpdateRegion;
		for (int32 i = 0; i < region.CountRects(); i++) {
			BRect r = region.RectAt(i);
			cairo_rectangle(cr, r.left, r.top, r.Width() + 1, r.Height() + 1);
		}
		cairo_clip(cr);
	}
	// Shifted only now, since the clip rectangles above are in window coordinates.
	BPoint offset = ConvertToWindow(B_ORIGIN);
	cairo_translate(cr, offset.x, offset.y);
	cairo_set_line_width(cr, std::max(1.0f, fPenSize));
	// The whole visible part counts as dirty, however little the caller goes on to draw.
	fWindow->AddDirty(pixels);
	return cr;
}

void BView::EndDraw(cairo_t* cr)
{
	cairo_restore(cr);
}

void BView::SetSource(cairo_t* cr, const pattern& p) const
{
	auto set = [cr](rgb_color c) { cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0); };
	if (fDrawingMode == B_OP_INVERT) {
		// The difference from white is 255 minus each channel, so 200 becomes 55 and a second pass
		// brings 200 back. The pattern plays no part in this mode.
		cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
		cairo_set_source_rgb(cr, 1, 1, 1);
		return;
	}
	if (p == B_SOLID_HIGH) {
		set(fHighColor);
		return;
	}
	if (p == B_SOLID_LOW) {
		set(fLowColor);
		return;
	}
	// Any other pattern becomes an 8 by 8 tile, one byte per row with the highest bit at the left:
	// 0x80 sets only the first pixel.
	CairoSurface tile(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8));
	cairo_surface_flush(tile.get());
	uint8* data = cairo_image_surface_get_data(tile.get());
	int stride = cairo_image_surface_get_stride(tile.get());
	auto pixel = [](rgb_color c, bool opaque) {
		return opaque ? (0xff000000u | uint32(c.red) << 16 | uint32(c.green) << 8 | c.blue) : 0u;
	};
	for (int y = 0; y < 8; y++) {
		uint32* row = reinterpret_cast<uint32*>(data + y * stride);
		for (int x = 0; x < 8; x++) {
			bool high = (p.data[y] & (0x80 >> x)) != 0;
			// Clear bits take the low colour in B_OP_COPY; in the other modes they stay
			// transparent and what lies beneath shows through.
			row[x] = high ? pixel(fHighColor, true) : pixel(fLowColor, fDrawingMode == B_OP_COPY);
		}
	}
	// Cairo has to be told about pixels written behind its back, or it may use stale ones.
	cairo_surface_mark_dirty(tile.get());
	cairo_pattern_t* source = cairo_pattern_create_for_surface(tile.get());
	// The tile repeats from the view's own zero point, because the context is already shifted, so
	// the pattern scrolls along with the content.
	cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
	cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
	cairo_set_source(cr, source);
	// Drops only this function's reference; the context holds its own.
	cairo_pattern_destroy(source);
}

void BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
	// The pen moves even when nothing can be drawn, so chained lines continue from the right
	// point.
	fPenLocation = end;
	if (Recording()) {
		// A recorded line keeps a single colour: any pattern but B_SOLID_LOW is recorded as the
		// high colour.
		fRecording->RecordLine(p == B_SOLID_LOW ? fLowColor : fHighColor, fPenSize, start, end);
		return;
	}
	cairo_t* cr = BeginDraw();
	if (cr == nullptr)
		return;
	SetSource(cr, p);
	// A line without length is drawn as exactly one pixel, whatever the pen size.
	if (start == end) {
		cairo_rectangle(cr, std::floor(start.x), std::floor(start.y), 1, 1);
		cairo_fill(cr);
	} else {
		// Pixel centres with square caps: both end pixels are covered.
		cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
		cairo_move_to(cr, std::floor(start.x) + 0.5, std::floor(start.y) + 0.5);
		cairo_line_to(cr, std::floor(end.x) + 0.5, std::floor(end.y) + 0.5);
		cairo_stroke(cr);
	}
	EndDraw(cr);
}

void BView::StrokeLine(BPoint end, pattern p)
{
	StrokeLine(fPenLocation, end, p);
}

void BView::FillOrStroke(BRect rect, const pattern& p, int shape, bool fill, float xRadius, float yRadius)
{
	if (!rect.IsValid())
		return;
	if (Recording()) {
		rgb_color color = p == B_SOLID_LOW ? fLowColor : fHighColor;
		BPicture::Op op;
		if (shape == kEllipseShape)
			op = fill ? BPicture::kFillEllipse : BPicture::kStrokeEllipse;
		else if (shape == kRoundRectShape)
			op = fill ? BPicture::kFillRoundRect : BPicture::kStrokeRoundRect;
		else
			op = fill ? BPicture::kFillRect : BPicture::kStrokeRect;
		fRecording->RecordShape(op, color, fPenSize, rect, xRadius, yRadius);
		return;
	}
	cairo_t* cr = BeginDraw();
	if (cr == nullptr)
		return;
	SetSource(cr, p);
	// Snaps to whole pixels with both edges included: left 2.5 and right 7.2 give x = 2 and w = 6,
	// the pixels 2 to 7.
	double x = std::floor(rect.left);
	double y = std::floor(rect.top);
	double w = std::floor(rect.right) - x + 1;
	double h = std::floor(rect.bottom) - y + 1;
	// At two pixels or less an outline leaves no inside, so the shape is filled instead.
	if (fill || w <= 2 || h <= 2) {
		AddShapePath(cr, shape, x, y, w, h, xRadius, yRadius);
		cairo_fill(cr);
	} else {
		// The path is inset by half the pen so that the stroke stays inside the rectangle: with
		// pen 1 and w = 10 it runs from x + 0.5 to x + 9.5.
		double half = std::max(1.0f, fPenSize) / 2;
		AddShapePath(cr, shape, x + half, y + half, w - 2 * half, h - 2 * half, xRadius, yRadius);
		cairo_stroke(cr);
	}
	EndDraw(cr);
}

void BView::StrokeRect(BRect rect, pattern p)
{
	FillOrStroke(rect, p, kRectShape, false);
}

void BView::FillRect(BRect rect, pattern p)
{
	FillOrStroke(rect, p, kRectShape, true);
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
	FillOrStroke(rect, p, kEllipseShape, false);
}

void BView::FillEllipse(BRect rect, pattern p)
{
	FillOrStroke(rect, p, kEllipseShape, true);
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
	FillOrStroke(rect, p, kRoundRectShape, false, xRadius, yRadius);
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
	FillOrStroke(rect, p, kRoundRectShape, true, xRadius, yRadius);
}

void BView::InvertRect(BRect rect)
{
	if (!rect.IsValid())
		return;
	if (Recording()) {
		fRecording->RecordInvert(rect);
		return;
	}
	cairo_t* cr = BeginDraw();
	if (cr == nullptr)
		return;
	cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
	cairo_set_source_rgb(cr, 1, 1, 1);
	double x = std::floor(rect.left);
	double y = std::floor(rect.top);
	cairo_rectangle(cr, x, y, std::floor(rect.right) - x + 1, std::floor(rect.bottom) - y + 1);
	cairo_fill(cr);
	EndDraw(cr);
}

void BView::DrawString(const char* string, BPoint baseline)
{
	DrawString(string, string != nullptr ? int32(strlen(string)) : 0, baseline);
}

void BView::DrawString(const char* string, int32 length, BPoint baseline)
{
	if (string == nullptr || length <= 0) {
		fPenLocation = baseline;
		return;
	}
	// The length is an upper limit; a NUL ends the string earlier, so "abc" with length 10 is
	// drawn as 3 bytes.
	length = int32(strnlen(string, size_t(length)));
	cairo_t* cr = Recording() ? nullptr : BeginDraw();
	if (cr == nullptr) {
		// With no context the text is still measured, so the pen ends up after it as if it had
		// been drawn.
		fPenLocation = baseline + BPoint(fFont.StringWidth(string, length), 0);
		if (Recording())
			fRecording->RecordString(fHighColor, fFont, baseline, string, length);
		return;
	}
	SetSource(cr, B_SOLID_HIGH);
	// The baseline names the pixel row the letters stand on. Drawing measures
	// the string too, which moves the pen without laying it out twice.
	float width
		= TextEngine::DrawString(cr, fFont, string, length, std::floor(baseline.x), std::floor(baseline.y) + 1);
	EndDraw(cr);
	fPenLocation = baseline + BPoint(width, 0);
}

void BView::DrawString(const char* string)
{
	DrawString(string, fPenLocation);
}

void BView::DrawPicture(const BPicture* picture, BPoint where)
{
	if (picture == nullptr)
		return;
	// Playing the picture may change these, so they are put back afterwards. The picture starts in
	// B_OP_COPY, whatever mode the view is in.
	rgb_color high = fHighColor;
	float pen = fPenSize;
	BFont font = fFont;
	BPoint penLocation = fPenLocation;
	drawing_mode mode = fDrawingMode;
	fDrawingMode = B_OP_COPY;
	picture->Play(this, where);
	fHighColor = high;
	fPenSize = pen;
	fFont = font;
	fPenLocation = penLocation;
	fDrawingMode = mode;
}

void BView::BeginPicture(BPicture* picture)
{
	// Until EndPicture, the drawing calls are recorded here instead of reaching the window. The
	// view only borrows the picture, and EndPicture hands the same pointer back.
	fRecording = picture;
}

BPicture* BView::EndPicture()
{
	BPicture* picture = fRecording;
	fRecording = nullptr;
	return picture;
}

void BView::DrawTree(const BRegion& region)
{
	// Checking this view's own level is enough, as a hidden ancestor has already ended the walk.
	// The whole subtree is skipped.
	if (fHiddenLevel > 0)
		return;
	BRect visible = VisibleWindowRect();
	// Children are clipped to this view, so if it lies outside the region they do too.
	if (!region.Intersects(visible))
		return;
	if (fViewColor != B_TRANSPARENT_COLOR) {
		if (cairo_t* cr = BeginDraw()) {
			cairo_set_source_rgb(cr, fViewColor.red / 255.0, fViewColor.green / 255.0, fViewColor.blue / 255.0);
			cairo_paint(cr);
			EndDraw(cr);
		}
	}
	if ((fFlags & B_WILL_DRAW) != 0) {
		// The part of the region in this view, not the region's whole frame:
		// a view asks for the rows it must draw.
		BRect update;
		for (int32 i = 0; i < region.CountRects(); i++)
			update = update | (region.RectAt(i) & visible);
		Draw(ConvertFromWindow(update));
	}
	// Children are painted over their parent, and later siblings over earlier ones.
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->DrawTree(region);
}

void BView::Invalidate(BRect rect)
{
	AssertWindowLocked(this, "BView::Invalidate");
	if (fWindow == nullptr || !rect.IsValid())
		return;
	// Parts that ancestors clip away are dropped, so rectangles larger than the view are fine to
	// pass.
	fWindow->InvalidateWindowRect(ConvertToWindow(rect) & VisibleWindowRect());
}

void BView::Invalidate()
{
	Invalidate(Bounds());
}

void BView::Flush() const
{
	if (fWindow != nullptr)
		fWindow->PresentDirty();
}

void BView::GetMouse(BPoint* where, uint32* buttons, bool)
{
	BPoint point;
	uint32 held = 0;
	if (fWindow != nullptr) {
		// What has been drawn is shown first, so a loop that polls the mouse while drawing gets
		// its feedback on screen.
		fWindow->PresentDirty();
		if (fWindow->fDisplay != nullptr)
			fWindow->fDisplay->GetPointer(fWindow->fDisplayId, &point, &held);
		point = ConvertFromWindow(point);
	}
	// Either result may be left out by passing null. Without a window, no buttons are reported as
	// held.
	if (where != nullptr)
		*where = point;
	if (buttons != nullptr)
		*buttons = held;
}
