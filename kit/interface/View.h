#pragma once

// BView: a rectangle of a window that draws itself and takes input.
//
// Views form a tree under the window; each view's frame is in its parent's
// coordinates, its bounds in its own (the top left of the bounds is the
// scrolling origin, (0, 0) unless scrolled). A view attached to a window is
// one of the window's handlers: its hooks (Draw, MouseDown, KeyDown, ...)
// run on the window's thread with the window locked. Another thread calls a
// view of a shown window only while it holds the window's lock.
//
// Drawing: the window redraws the invalid part of itself into its back
// buffer, parents before children, each view clipped to its visible frame,
// after erasing it with the view colour (unless that is B_TRANSPARENT_COLOR).
// A view may also draw outside Draw (while tracking the mouse, say); that
// drawing is shown at Flush, GetMouse or the end of the current message.
//
// Ownership: a parent owns its children and deletes them; RemoveChild gives
// a child back to the caller.

#include <string>
#include <vector>

#include "kit/app/Handler.h"
#include "kit/interface/Font.h"
#include "kit/interface/GraphicsDefs.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/Rect.h"

typedef struct _cairo cairo_t;

class BMessage;
class BPicture;
class BScrollBar;
class BWindow;

// The transit of B_MOUSE_MOVED relative to the view that gets it.
enum {
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW,
};

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	~BView() override;

	// Hooks.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	// The default moves the focus on Tab (Shift-Tab backwards); other keys are
	// ignored.
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void FrameMoved(BPoint newPosition); // with B_FRAME_EVENTS
	virtual void FrameResized(float newWidth, float newHeight); // with B_FRAME_EVENTS
	virtual void WindowActivated(bool active);
	// With B_PULSE_NEEDED: called at the window's pulse rate.
	virtual void Pulse();
	virtual void MakeFocus(bool focus = true);
	virtual void Show();
	virtual void Hide();
	virtual void SetFlags(uint32 flags);
	// Whether Tab may stop here now (B_NAVIGABLE and shown; controls also
	// need to be enabled).
	virtual bool IsNavigableNow() const;

	// The tree.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const { return int32(fChildren.size()); }
	BView* ChildAt(int32 index) const;
	BView* Parent() const { return fParent; }
	BWindow* Window() const { return fWindow; }
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	// This view or the first view below it with the name (depth first).
	BView* FindView(const char* name) const;

	// Geometry.
	BRect Frame() const { return fFrame; }
	BRect Bounds() const;
	void MoveTo(BPoint where);
	void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dw, float dh);
	void ScrollTo(BPoint where);
	void ScrollTo(float x, float y) { ScrollTo(BPoint(x, y)); }
	void ScrollBy(float dx, float dy);
	// The scroll bar whose target this view is, or null.
	BScrollBar* ScrollBar(orientation direction) const
	{
		return direction == B_VERTICAL ? fVerticalBar : fHorizontalBar;
	}
	uint32 ResizingMode() const { return fResizingMode; }
	void SetResizingMode(uint32 mode) { fResizingMode = mode & 0xffff; }
	uint32 Flags() const { return fFlags; }

	BPoint ConvertToParent(BPoint point) const;
	BPoint ConvertFromParent(BPoint point) const;
	BRect ConvertToParent(BRect rect) const;
	BRect ConvertFromParent(BRect rect) const;
	BPoint ConvertToWindow(BPoint point) const;
	BPoint ConvertFromWindow(BPoint point) const;
	BRect ConvertToWindow(BRect rect) const;
	BRect ConvertFromWindow(BRect rect) const;
	BPoint ConvertToScreen(BPoint point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	BRect ConvertToScreen(BRect rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	bool IsHidden() const; // hidden itself or through a parent or the window
	bool IsFocus() const;

	// Colours and font.
	void SetViewColor(rgb_color color);
	void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetViewColor(make_color(r, g, b, a)); }
	rgb_color ViewColor() const { return fViewColor; }
	void SetHighColor(rgb_color color) { fHighColor = color; }
	void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetHighColor(make_color(r, g, b, a)); }
	rgb_color HighColor() const { return fHighColor; }
	void SetLowColor(rgb_color color) { fLowColor = color; }
	void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetLowColor(make_color(r, g, b, a)); }
	rgb_color LowColor() const { return fLowColor; }
	void SetDrawingMode(drawing_mode mode) { fDrawingMode = mode; }
	drawing_mode DrawingMode() const { return fDrawingMode; }
	void SetPenSize(float size);
	float PenSize() const { return fPenSize; }
	void MovePenTo(BPoint where) { fPenLocation = where; }
	void MovePenTo(float x, float y) { fPenLocation.Set(x, y); }
	void MovePenBy(float dx, float dy) { fPenLocation += BPoint(dx, dy); }
	BPoint PenLocation() const { return fPenLocation; }
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const { *font = fFont; }
	void SetFontSize(float size);
	float StringWidth(const char* string) const { return fFont.StringWidth(string); }
	float StringWidth(const char* string, int32 length) const { return fFont.StringWidth(string, length); }
	void GetFontHeight(font_height* height) const { fFont.GetHeight(height); }

	// Drawing, in the view's coordinates. One-pixel lines cover exactly the
	// pixels from one end to the other; rectangles include both edges.
	void StrokeLine(BPoint start, BPoint end, pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint end, pattern p = B_SOLID_HIGH); // from the pen
	void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
	void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
	void InvertRect(BRect rect);
	void StrokeEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	// Draws at a baseline's left end and moves the pen to the string's end.
	void DrawString(const char* string, BPoint baseline);
	void DrawString(const char* string, int32 length, BPoint baseline);
	void DrawString(const char* string); // at the pen
	void DrawPicture(const BPicture* picture, BPoint where = B_ORIGIN);

	// Recording: between BeginPicture and EndPicture the drawing calls go into
	// the picture instead of the window. EndPicture gives the picture back.
	void BeginPicture(BPicture* picture);
	BPicture* EndPicture();

	void Invalidate(BRect rect);
	void Invalidate();
	void Flush() const;
	void Sync() const { Flush(); }

	// The pointer in the view's coordinates and the buttons now held. Shows
	// what has been drawn so far first, so mouse-tracking loops are seen.
	void GetMouse(BPoint* where, uint32* buttons, bool checkMessageQueue = true);

	void MessageReceived(BMessage* message) override;

private:
	friend class BWindow;
	friend class BPicture;
	friend class BScrollBar;

	void AttachTo(BWindow* window); // also the children
	void DetachFromWindow(); // also the children
	void CallAllAttached();
	void CallAllDetached();
	void LayoutChildren(float dw, float dh);
	void ApplyParentResize(float dw, float dh);
	BRect VisibleWindowRect() const; // frame clipped by the ancestors, window coordinates
	cairo_t* BeginDraw(); // null when nothing can be drawn now
	void EndDraw(cairo_t* cr);
	void SetSource(cairo_t* cr, const pattern& p) const;
	bool Recording() const { return fRecording != nullptr; }
	void DrawTree(const class BRegion& region); // the window's update
	void FillOrStroke(BRect rect, const pattern& p, int shape, bool fill, float xRadius = 0, float yRadius = 0);

	BRect fFrame;
	BPoint fOrigin;
	uint32 fResizingMode;
	uint32 fFlags;
	BView* fParent = nullptr;
	std::vector<BView*> fChildren;
	BWindow* fWindow = nullptr;
	int32 fHiddenLevel = 0;

	rgb_color fViewColor = {255, 255, 255, 255};
	rgb_color fHighColor = {0, 0, 0, 255};
	rgb_color fLowColor = {255, 255, 255, 255};
	drawing_mode fDrawingMode = B_OP_COPY;
	float fPenSize = 1;
	BPoint fPenLocation;
	BFont fFont;
	BPicture* fRecording = nullptr;
	BScrollBar* fHorizontalBar = nullptr; // the bars that scroll this view
	BScrollBar* fVerticalBar = nullptr;
};
