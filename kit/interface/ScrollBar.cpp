#include "kit/interface/ScrollBar.h"

#include <algorithm>
#include <cmath>

#include "kit/interface/ControlLook.h"

namespace {

const rgb_color kTrack = {200, 200, 200, 255};
const rgb_color kTrackEdge = {152, 152, 152, 255};
const rgb_color kArrow = {80, 80, 80, 255};
const rgb_color kDisabledArrow = {170, 170, 170, 255};
constexpr float kMinThumb = 12;

} // namespace

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max, orientation direction)
	: BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW | B_FRAME_EVENTS),
	  fOrientation(direction), fMin(std::round(min)), fMax(std::round(std::max(min, max))), fValue(fMin)
{
	SetViewColor(kTrack);
	SetTarget(target);
}

BScrollBar::~BScrollBar()
{
	SetTarget(nullptr);
}

void BScrollBar::SetTarget(BView* target)
{
	if (target == fTarget)
		return;
	if (fTarget != nullptr) {
		BScrollBar*& link = fOrientation == B_VERTICAL ? fTarget->fVerticalBar : fTarget->fHorizontalBar;
		if (link == this)
			link = nullptr;
	}
	fTarget = target;
	if (target != nullptr) {
		BScrollBar*& link = fOrientation == B_VERTICAL ? target->fVerticalBar : target->fHorizontalBar;
		if (link != nullptr && link != this)
			link->fTarget = nullptr;
		link = this;
	}
}

void BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == nullptr)
		return;
	BPoint origin = fTarget->Bounds().LeftTop();
	if (fOrientation == B_VERTICAL)
		origin.y = newValue;
	else
		origin.x = newValue;
	fTarget->ScrollTo(origin);
}

void BScrollBar::SetValue(float value)
{
	value = std::clamp(std::round(value), fMin, fMax);
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
	ValueChanged(value);
}

void BScrollBar::TargetScrolled(float value)
{
	value = std::clamp(std::round(value), fMin, fMax);
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

void BScrollBar::SetRange(float min, float max)
{
	min = std::round(min);
	max = std::round(std::max(min, max));
	if (min == fMin && max == fMax)
		return;
	fMin = min;
	fMax = max;
	Invalidate();
	if (fValue < fMin || fValue > fMax)
		SetValue(fValue);
}

void BScrollBar::GetRange(float* min, float* max) const
{
	if (min != nullptr)
		*min = fMin;
	if (max != nullptr)
		*max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	fSmallStep = std::max(0.0f, std::round(smallStep));
	fLargeStep = std::max(0.0f, std::round(largeStep));
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != nullptr)
		*smallStep = fSmallStep;
	if (largeStep != nullptr)
		*largeStep = fLargeStep;
}

void BScrollBar::SetProportion(float proportion)
{
	proportion = std::clamp(proportion, 0.0f, 1.0f);
	if (proportion == fProportion)
		return;
	fProportion = proportion;
	Invalidate();
}

void BScrollBar::ScrollByWheel(float steps)
{
	float step = std::max(fSmallStep, 1.0f) * 3;
	SetValue(fValue + steps * step);
}

// Geometry: the arrows are squares at the two ends; the track lies between.

float BScrollBar::ArrowLength() const
{
	BRect bounds = Bounds();
	float thickness = (fOrientation == B_VERTICAL ? bounds.Width() : bounds.Height()) + 1;
	float length = (fOrientation == B_VERTICAL ? bounds.Height() : bounds.Width()) + 1;
	return std::min(thickness, std::floor(length / 2));
}

BRect BScrollBar::ArrowRect(bool decrement) const
{
	BRect bounds = Bounds();
	float arrow = ArrowLength();
	if (fOrientation == B_VERTICAL) {
		return decrement ? BRect(bounds.left, bounds.top, bounds.right, bounds.top + arrow - 1)
						 : BRect(bounds.left, bounds.bottom - arrow + 1, bounds.right, bounds.bottom);
	}
	return decrement ? BRect(bounds.left, bounds.top, bounds.left + arrow - 1, bounds.bottom)
					 : BRect(bounds.right - arrow + 1, bounds.top, bounds.right, bounds.bottom);
}

BRect BScrollBar::TrackRect() const
{
	BRect bounds = Bounds();
	float arrow = ArrowLength();
	if (fOrientation == B_VERTICAL)
		return BRect(bounds.left, bounds.top + arrow, bounds.right, bounds.bottom - arrow);
	return BRect(bounds.left + arrow, bounds.top, bounds.right - arrow, bounds.bottom);
}

BRect BScrollBar::ThumbRect() const
{
	BRect track = TrackRect();
	float length = (fOrientation == B_VERTICAL ? track.Height() : track.Width()) + 1;
	if (fMax <= fMin || length < kMinThumb)
		return BRect(); // nothing to scroll: no thumb
	float thumb = fProportion > 0 ? std::round(length * fProportion) : std::round(length / 4);
	thumb = std::clamp(thumb, std::min(kMinThumb, length), length);
	float offset = std::round((fValue - fMin) / (fMax - fMin) * (length - thumb));
	if (fOrientation == B_VERTICAL)
		return BRect(track.left, track.top + offset, track.right, track.top + offset + thumb - 1);
	return BRect(track.left + offset, track.top, track.left + offset + thumb - 1, track.bottom);
}

BScrollBar::Part BScrollBar::PartAt(BPoint where) const
{
	if (ArrowRect(true).Contains(where))
		return kDecrement;
	if (ArrowRect(false).Contains(where))
		return kIncrement;
	BRect thumb = ThumbRect();
	if (!thumb.IsValid() || !TrackRect().Contains(where))
		return kNone;
	if (thumb.Contains(where))
		return kThumb;
	return Along(where) < Along(thumb.LeftTop()) ? kPageUp : kPageDown;
}

// Drawing

void BScrollBar::DrawArrow(BRect rect, bool decrement, bool pressed)
{
	ControlLook::DrawButton(this, rect, pressed, fMax > fMin);
	SetHighColor(fMax > fMin ? kArrow : kDisabledArrow);
	float cx = std::floor((rect.left + rect.right) / 2);
	float cy = std::floor((rect.top + rect.bottom) / 2);
	float size = std::max(1.0f, std::floor(std::min(rect.Width(), rect.Height()) / 4));
	// A triangle of lines from its tip, each one pixel longer at both ends
	// than the last.
	for (float i = 0; i <= size; i++) {
		float half = i; // from the tip, which points away from the track
		float at = (decrement ? cy - size / 2 + i : cy + size / 2 - i);
		if (fOrientation == B_VERTICAL) {
			StrokeLine(BPoint(cx - half, at), BPoint(cx + half, at));
		} else {
			float x = decrement ? cx - size / 2 + i : cx + size / 2 - i;
			StrokeLine(BPoint(x, cy - half), BPoint(x, cy + half));
		}
	}
}

void BScrollBar::Draw(BRect)
{
	BRect track = TrackRect();
	SetHighColor(kTrackEdge);
	if (fOrientation == B_VERTICAL) {
		StrokeLine(track.LeftTop(), track.LeftBottom());
		StrokeLine(track.RightTop(), track.RightBottom());
	} else {
		StrokeLine(track.LeftTop(), track.RightTop());
		StrokeLine(track.LeftBottom(), track.RightBottom());
	}
	BRect thumb = ThumbRect();
	if (thumb.IsValid())
		ControlLook::DrawButton(this, thumb, fPressed == kThumb, true);
	DrawArrow(ArrowRect(true), true, fPressed == kDecrement);
	DrawArrow(ArrowRect(false), false, fPressed == kIncrement);
}

// The mouse

void BScrollBar::MouseDown(BPoint where)
{
	fPressed = PartAt(where);
	switch (fPressed) {
	case kDecrement:
		SetValue(fValue - fSmallStep);
		break;
	case kIncrement:
		SetValue(fValue + fSmallStep);
		break;
	case kPageUp:
		SetValue(fValue - fLargeStep);
		break;
	case kPageDown:
		SetValue(fValue + fLargeStep);
		break;
	case kThumb:
		fGrab = Along(where) - Along(ThumbRect().LeftTop());
		break;
	case kNone:
		break;
	}
	Invalidate();
}

void BScrollBar::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (fPressed != kThumb)
		return;
	BRect track = TrackRect();
	BRect thumb = ThumbRect();
	float free = fOrientation == B_VERTICAL ? track.Height() - thumb.Height() : track.Width() - thumb.Width();
	if (free <= 0)
		return;
	float offset = Along(where) - fGrab - Along(track.LeftTop());
	SetValue(fMin + offset / free * (fMax - fMin));
}

void BScrollBar::MouseUp(BPoint)
{
	if (fPressed == kNone)
		return;
	fPressed = kNone;
	Invalidate();
}

void BScrollBar::FrameResized(float, float)
{
	Invalidate();
}
