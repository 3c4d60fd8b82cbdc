/*
 * Draws a radio button and keeps its group exclusive. A click goes through SetValue, which stores
 * the new value and then turns the sibling buttons off, so the group is settled before Invoke
 * runs.
 */
#include "kit/interface/RadioButton.h"

#include <algorithm>
#include <cmath>

#include "kit/interface/ControlLook.h"
#include "kit/interface/Window.h"

namespace {

constexpr float kCircleSize = 12;
constexpr float kLabelGap = 5;

} // namespace

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags | B_WILL_DRAW)
{
}

BRadioButton::~BRadioButton() = default;

void BRadioButton::SetValue(int32 value)
{
	// Any nonzero value counts as on: 5 becomes B_CONTROL_ON.
	value = value != 0 ? B_CONTROL_ON : B_CONTROL_OFF;
	BControl::SetValue(value);
	// Turning off stops here, so the SetValue calls on siblings below do not walk the group again.
	if (value != B_CONTROL_ON || Parent() == nullptr)
		return;
	for (int32 i = 0; i < Parent()->CountChildren(); i++) {
		auto* sibling = dynamic_cast<BRadioButton*>(Parent()->ChildAt(i));
		if (sibling != nullptr && sibling != this && sibling->Value() == B_CONTROL_ON)
			sibling->SetValue(B_CONTROL_OFF);
	}
}

void BRadioButton::Draw(BRect)
{
	BRect bounds = Bounds();
	// Height() is one less than the rows covered, hence the + 1: bounds from 0 to 19 give (20 -
	// 12) / 2 = 4, and the circle fills rows 4 to 15.
	float top = std::floor(bounds.top + (bounds.Height() + 1 - kCircleSize) / 2);
	BRect circle(bounds.left + 1, top, bounds.left + kCircleSize, top + kCircleSize - 1);
	SetHighColor(IsEnabled() ? make_color(255, 255, 255) : make_color(232, 232, 232));
	FillEllipse(circle);
	SetHighColor(IsPressedInside() ? make_color(80, 80, 80) : make_color(120, 120, 120));
	StrokeEllipse(circle);
	if (Value() == B_CONTROL_ON) {
		SetHighColor(IsEnabled() ? make_color(0, 0, 0) : make_color(150, 150, 150));
		FillEllipse(circle.InsetByCopy(3, 3));
	}
	float x = circle.right + kLabelGap;
	float baseline = ControlLook::CenteredBaseline(this, bounds);
	ControlLook::DrawLabel(this, Label(), BPoint(x, baseline), IsEnabled());
	if (IsFocus() && Window() != nullptr && Window()->IsActive())
		ControlLook::DrawFocusMark(this, x, std::min(StringWidth(Label()), bounds.right - x), baseline);
}

void BRadioButton::Clicked()
{
	SetValue(B_CONTROL_ON);
	Invoke();
}
