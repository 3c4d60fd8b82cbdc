#include "kit/interface/Button.h"

#include <cmath>

#include "kit/interface/ControlLook.h"
#include "kit/interface/Window.h"

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
	uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags | B_WILL_DRAW)
{
}

BButton::~BButton()
{
	if (fIsDefault && Window() != nullptr && Window()->DefaultButton() == this)
		Window()->SetDefaultButton(nullptr);
}

void BButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
	if (fWantsDefault) {
		fWantsDefault = false;
		Window()->SetDefaultButton(this);
	}
}

void BButton::MakeDefault(bool flag)
{
	BWindow* window = Window();
	if (window == nullptr) {
		fWantsDefault = flag;
		return;
	}
	if (flag != fIsDefault) {
		fIsDefault = flag;
		Invalidate();
	}
	if (flag && window->DefaultButton() != this)
		window->SetDefaultButton(this);
	else if (!flag && window->DefaultButton() == this)
		window->SetDefaultButton(nullptr);
}

void BButton::Draw(BRect)
{
	BRect bounds = Bounds();
	BRect body = bounds;
	if (fIsDefault) {
		ControlLook::DrawDefaultRing(this, bounds);
		body.InsetBy(1, 1);
	}
	bool pressed = IsPressedInside() || Value() == B_CONTROL_ON;
	ControlLook::DrawButton(this, body, pressed, IsEnabled());
	float width = StringWidth(Label());
	float x = std::floor(body.left + (body.Width() + 1 - width) / 2);
	float baseline = ControlLook::CenteredBaseline(this, body);
	ControlLook::DrawLabel(this, Label(), BPoint(x, baseline), IsEnabled());
	if (IsFocus() && Window() != nullptr && Window()->IsActive())
		ControlLook::DrawFocusMark(this, x, width, baseline);
}

void BButton::Clicked()
{
	Invoke();
}
