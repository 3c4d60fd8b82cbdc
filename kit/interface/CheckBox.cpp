#include "kit/interface/CheckBox.h"

#include <algorithm>
#include <cmath>

#include "kit/interface/ControlLook.h"
#include "kit/interface/Window.h"

namespace {

constexpr float kBoxSize = 12; // pixels on a side
constexpr float kLabelGap = 5;

} // namespace

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
	uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags | B_WILL_DRAW)
{
}

BCheckBox::~BCheckBox() = default;

void BCheckBox::Draw(BRect)
{
	BRect bounds = Bounds();
	float top = std::floor(bounds.top + (bounds.Height() + 1 - kBoxSize) / 2);
	BRect box(bounds.left + 1, top, bounds.left + kBoxSize, top + kBoxSize - 1);
	ControlLook::DrawSunkenBox(this, box, IsEnabled());
	if (IsPressedInside()) {
		SetHighColor(make_color(200, 200, 200));
		StrokeRect(box.InsetByCopy(1, 1));
	}
	if (Value() == B_CONTROL_ON) {
		SetHighColor(IsEnabled() ? make_color(0, 0, 0) : make_color(150, 150, 150));
		SetPenSize(2);
		BRect in = box.InsetByCopy(3, 3);
		StrokeLine(BPoint(in.left, in.top + in.Height() / 2), BPoint(in.left + in.Width() / 3, in.bottom));
		StrokeLine(BPoint(in.left + in.Width() / 3, in.bottom), BPoint(in.right, in.top));
		SetPenSize(1);
	}
	float x = box.right + kLabelGap;
	float baseline = ControlLook::CenteredBaseline(this, bounds);
	ControlLook::DrawLabel(this, Label(), BPoint(x, baseline), IsEnabled());
	if (IsFocus() && Window() != nullptr && Window()->IsActive())
		ControlLook::DrawFocusMark(this, x, std::min(StringWidth(Label()), bounds.right - x), baseline);
}

void BCheckBox::Clicked()
{
	SetValue(Value() == B_CONTROL_ON ? B_CONTROL_OFF : B_CONTROL_ON);
	Invoke();
}
