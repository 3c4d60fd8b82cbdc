#pragma once

// BAlert: a small modal window with an icon, a text and up to three buttons.
// The last button is the default button (Enter). Go() shows the alert and
// blocks the calling thread until a button is pressed, then returns the
// button's index; Go(invoker) returns at once and sends a copy of the
// invoker's message with "which" (int32) instead. Either way the alert
// quits and deletes itself after the press: do not use the pointer after Go.
//
// Called from a window's thread, Go() keeps that window drawing while it
// waits. Without a display Go() writes the title and text to standard error
// and returns B_ALERT_ENDED.
//
// EndAll() ends every alert at once, for a program that is being ended
// (a termination signal): each open alert closes as though no button had
// been pressed (Go() returns B_ALERT_ENDED, Go(invoker) sends "which"
// B_ALERT_ENDED), and every alert shown afterwards does the same at once,
// after writing its title and text to standard error. Callers take
// B_ALERT_ENDED as their cancel answer.

#include <memory>

#include "kit/interface/Window.h"

class BButton;
class BInvoker;

enum alert_type {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT,
};

enum button_width {
	B_WIDTH_AS_USUAL,
	B_WIDTH_FROM_WIDEST,
	B_WIDTH_FROM_LABEL,
};

// Routes the program's ShowAlert (kit/app/ProgramAlert.h) to a BAlert
// titled "Message" with an "OK" button whenever a display is open; without
// one the texts go where they went before. The kit installs it when the
// first window is made; calling it again changes nothing.
void InstallAlertRouting();

// What Go() answers when no button was pressed: there is no display, or
// the alert was ended by EndAll().
constexpr int32 B_ALERT_ENDED = -1;

class BAlert : public BWindow {
public:
	BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
		const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
	~BAlert() override;

	int32 Go();
	status_t Go(BInvoker* invoker);

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	const char* Text() const;
	int32 CountButtons() const { return fButtonCount; }
	BButton* ButtonAt(int32 index) const;
	alert_type Type() const { return fType; }

	// Any thread may call these. EndAll() is for good: only ResumeAll()
	// (for tests that go on to show alerts) lets alerts wait again.
	static void EndAll();
	static bool AllEnded();
	static void ResumeAll();

private:
	struct Result;

	void Finish(int32 which);
	// False when the alerts have been ended: the alert is not shown.
	bool Register();

	alert_type fType;
	int32 fButtonCount = 0;
	BButton* fButtons[3] = {};
	class AlertTextView* fTextView = nullptr;
	std::shared_ptr<Result> fResult;
	BInvoker* fInvoker = nullptr; // owned; set by Go(invoker)
};
