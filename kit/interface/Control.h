#pragma once

// BControl: a view with a label, a value and an enabled state that sends
// its message (through BInvoker) when the user sets it. Unless given another
// target, a control targets its window. Invoke adds "when" (int64),
// "source" (pointer to the control) and "be:value" (int32) to the copy it
// sends. A disabled control ignores the mouse and keys and is skipped by Tab.
//
// Like every view, a control is used on its window's thread or with the
// window locked.

#include <string>

#include "kit/app/Invoker.h"
#include "kit/interface/View.h"

enum {
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1,
};

class BControl : public BView, public BInvoker {
public:
	BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
		uint32 flags);
	~BControl() override;

	void AttachedToWindow() override;
	void MakeFocus(bool focus = true) override;
	void WindowActivated(bool active) override;
	bool IsNavigableNow() const override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.c_str(); }
	virtual void SetValue(int32 value);
	int32 Value() const { return fValue; }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }

	status_t Invoke(BMessage* message = nullptr) override;
	// Space and Enter call Clicked() (when enabled); other keys go to BView.
	void KeyDown(const char* bytes, int32 numBytes) override;

protected:
	// The mouse tracking shared by the controls: a press inside starts it,
	// moving shows whether a release would count, and a release inside calls
	// Clicked().
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	virtual void Clicked() {}
	bool IsTracking() const { return fTracking; }
	bool IsPressedInside() const { return fTracking && fInside; }

private:
	std::string fLabel;
	int32 fValue = 0;
	bool fEnabled = true;
	bool fTracking = false;
	bool fInside = false;
};
