#pragma once

// BScrollBar: a bar with an arrow at each end and a thumb between them that
// shows and sets a value in a range. Its target is the view it scrolls: a
// new value scrolls the target (ValueChanged), and the target's own
// ScrollTo moves the bar's thumb.
//
// The arrows step by the small step, a click in the track beside the thumb
// by the large step, and dragging the thumb sets the value in proportion.
// The proportion (0 to 1) is the part of the whole that the target shows;
// it sizes the thumb. Values are whole numbers, clamped to the range.
//
// Like every view, a scroll bar is used on its window's thread or with the
// window locked.

#include "kit/interface/View.h"

constexpr float B_V_SCROLL_BAR_WIDTH = 14;
constexpr float B_H_SCROLL_BAR_HEIGHT = 14;

class BScrollBar : public BView {
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max, orientation direction);
	~BScrollBar() override;

	// Called when the value changes; the default scrolls the target to it.
	virtual void ValueChanged(float newValue);
	virtual void SetValue(float value);
	float Value() const { return fValue; }
	// Clamps the value into the new range (which may call ValueChanged).
	virtual void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;
	void SetProportion(float proportion);
	float Proportion() const { return fProportion; }

	// The bar scrolls `target` (null: nothing); the target's ScrollBar()
	// then answers this bar.
	void SetTarget(BView* target);
	BView* Target() const { return fTarget; }
	orientation Orientation() const { return fOrientation; }

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void FrameResized(float width, float height) override;

	// Kit use: the mouse wheel turned by `steps` notches (positive: down or
	// right) over the bar or the view it scrolls.
	void ScrollByWheel(float steps);

private:
	friend class BView;

	enum Part { kNone, kDecrement, kIncrement, kPageUp, kPageDown, kThumb };

	float ArrowLength() const; // along the bar
	BRect ArrowRect(bool decrement) const;
	BRect TrackRect() const;
	BRect ThumbRect() const;
	Part PartAt(BPoint where) const;
	// The target scrolled itself: the thumb follows, without ValueChanged.
	void TargetScrolled(float value);
	float Along(BPoint where) const { return fOrientation == B_VERTICAL ? where.y : where.x; }
	void DrawArrow(BRect rect, bool decrement, bool pressed);

	BView* fTarget = nullptr;
	orientation fOrientation;
	float fMin;
	float fMax;
	float fValue;
	float fSmallStep = 1;
	float fLargeStep = 10;
	float fProportion = 0;
	Part fPressed = kNone;
	float fGrab = 0; // where the thumb was grabbed, from its start
};
