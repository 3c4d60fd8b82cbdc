#pragma once

// The status window of a check run's long phases: one line naming the phase
// and, while a phase reports how far it is, a progress bar under it. The
// check run decides when the window opens and closes and what it shows
// (checking/StatusPhase.h); the procedures below run on the application's
// thread and reach the window only by creating it, showing it and sending
// to it. The window sets its views on its own thread, so it is drawn even
// while the application's thread is busy in a long phase.

#include "kit/interface/Window.h"
#include "kit/support/SupportDefs.h"

class BStatusBar;

// -> status window: "done" and "total" (int64), how far the phase is.
constexpr uint32 MSG_STATUS_PROGRESS = FourCC("StPg");

class StatReportWindow : public BWindow {
public:
	StatReportWindow();
	~StatReportWindow() override;
	void MessageReceived(BMessage* message) override;

private:
	void ShowText(BMessage* message);
	void ShowProgress(BMessage* message);
	// The bar under the line; the first call makes room for it and adds it.
	BStatusBar* ProgressBar();
};

// The window shown from the first phase until the phase goes back to 0.
// Opening while a window is open does nothing; closing returns once the
// window is gone, so input made after it is never dropped as input made
// while the modal window was up.
//
// Locks: the check run calls these with DictStoreLock held, and closing waits
// for the status window to handle its quit request. That is the one wait for
// a window while the store is locked, and it cannot deadlock: the status
// window takes no lock but its own and never waits for the application's
// thread. Keep it so: nothing this window does may touch the dictionary store.
void OpenStatReportWindow();
void PostToStatReportWindow(const char* text);
void PostProgressToStatReportWindow(int64 done, int64 total);
void CloseStatReportWindow();

// Called on the window's thread, with the window locked, after it has shown
// a status message (MSG_STATUS or MSG_STATUS_PROGRESS); null (the default)
// calls nothing. For tests.
typedef void (*status_report_hook)(StatReportWindow* window, uint32 what);
status_report_hook SetStatusReportHook(status_report_hook hook);
