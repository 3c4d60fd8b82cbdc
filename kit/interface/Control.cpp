#include "kit/interface/Control.h"

#include "kit/app/Message.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags), BInvoker(message, nullptr), fLabel(label != nullptr ? label : "")
{
}

BControl::~BControl() = default;

void BControl::AttachedToWindow()
{
	if (Parent() != nullptr)
		SetViewColor(Parent()->ViewColor());
	SetLowColor(ViewColor());
	if (!Messenger().IsValid())
		SetTarget(Window());
	BView::AttachedToWindow();
}

void BControl::MakeFocus(bool focus)
{
	if (focus != IsFocus())
		Invalidate();
	BView::MakeFocus(focus);
}

void BControl::WindowActivated(bool)
{
	if (IsFocus())
		Invalidate();
}

bool BControl::IsNavigableNow() const
{
	return fEnabled && BView::IsNavigableNow();
}

void BControl::SetLabel(const char* label)
{
	fLabel = label != nullptr ? label : "";
	Invalidate();
}

void BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (!enabled) {
		fTracking = false;
		if (IsFocus())
			MakeFocus(false);
	}
	Invalidate();
}

status_t BControl::Invoke(BMessage* message)
{
	BMessage* model = message != nullptr ? message : Message();
	if (model == nullptr)
		return B_BAD_VALUE;
	BMessage copy(*model);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	copy.AddInt32("be:value", fValue);
	return BInvoker::Invoke(&copy);
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (fEnabled && numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		Clicked();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BControl::MouseDown(BPoint where)
{
	if (!fEnabled || !Bounds().Contains(where))
		return;
	fTracking = true;
	fInside = true;
	Invalidate();
}

void BControl::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!fTracking)
		return;
	bool inside = Bounds().Contains(where);
	if (inside != fInside) {
		fInside = inside;
		Invalidate();
	}
}

void BControl::MouseUp(BPoint where)
{
	if (!fTracking)
		return;
	fTracking = false;
	bool inside = Bounds().Contains(where);
	Invalidate();
	if (inside && fEnabled)
		Clicked();
}
