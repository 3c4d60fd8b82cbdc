#include "app/StatusWindow.h"

#include <atomic>

#include "app/MessageCodes.h"
#include "app/PlaceWindow.h"
#include "dialog/BackgroundView.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/interface/StatusBar.h"
#include "kit/interface/StringView.h"

namespace {

// The open window; a messenger, so that a window closed by other means is
// never reached.
BMessenger statusWindow;

std::atomic<status_report_hook> sReportHook{nullptr};

// The bar's room under the line: the window and its background grow by this
// much when the bar is first shown.
constexpr float kBarRoom = 12;

void ReportShown(StatReportWindow* window, uint32 what)
{
	if (status_report_hook hook = sReportHook.load())
		hook(window, what);
}

} // namespace

StatReportWindow::StatReportWindow()
	: BWindow(BRect(100, 100, 300, 140), "Status", B_MODAL_WINDOW, B_NOT_RESIZABLE, B_CURRENT_WORKSPACE)
{
	PlaceWindow(this);
	const BRect bounds = Bounds();
	BackgroundView* background = new BackgroundView(bounds, "Background", 0, 0);
	AddChild(background);
	background->AddChild(new BStringView(BRect(10, 10, bounds.right - 10, 25), "StatusString", "",
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW));
}

StatReportWindow::~StatReportWindow() = default;

void StatReportWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case MSG_STATUS:
		ShowText(message);
		break;
	case MSG_STATUS_PROGRESS:
		ShowProgress(message);
		break;
	default:
		// Every other message is ignored.
		break;
	}
}

void StatReportWindow::ShowText(BMessage* message)
{
	const char* text = nullptr;
	if (message->FindString("statmsg", &text) != B_OK)
		return;
	if (BStringView* line = dynamic_cast<BStringView*>(FindView("StatusString")))
		line->SetText(text);
	// A new phase starts without a size; its first progress shows the bar.
	if (BView* bar = FindView("StatusBar"); bar != nullptr && !bar->IsHidden())
		bar->Hide();
	ReportShown(this, MSG_STATUS);
}

void StatReportWindow::ShowProgress(BMessage* message)
{
	int64 done = 0;
	int64 total = 0;
	if (message->FindInt64("done", &done) != B_OK || message->FindInt64("total", &total) != B_OK || total <= 0)
		return;
	BStatusBar* bar = ProgressBar();
	if (bar == nullptr)
		return;
	bar->SetMaxValue(float(total));
	bar->SetTo(float(done));
	if (bar->IsHidden())
		bar->Show();
	ReportShown(this, MSG_STATUS_PROGRESS);
}

BStatusBar* StatReportWindow::ProgressBar()
{
	if (BView* bar = FindView("StatusBar"))
		return dynamic_cast<BStatusBar*>(bar);
	BView* background = FindView("Background");
	if (background == nullptr)
		return nullptr;
	ResizeBy(0, kBarRoom);
	background->ResizeBy(0, kBarRoom);
	const BRect bounds = Bounds();
	BStatusBar* bar = new BStatusBar(BRect(10, 31, bounds.right - 10, 42), "StatusBar");
	background->AddChild(bar);
	return bar;
}

void OpenStatReportWindow()
{
	if (statusWindow.IsValid())
		return;
	StatReportWindow* window = new StatReportWindow();
	statusWindow = BMessenger(window);
	window->Show();
}

void PostToStatReportWindow(const char* text)
{
	BMessage message(MSG_STATUS);
	message.AddString("statmsg", text);
	statusWindow.SendMessage(&message);
}

void PostProgressToStatReportWindow(int64 done, int64 total)
{
	BMessage message(MSG_STATUS_PROGRESS);
	message.AddInt64("done", done);
	message.AddInt64("total", total);
	statusWindow.SendMessage(&message);
}

void CloseStatReportWindow()
{
	// The window quits before it answers; waiting for the answer keeps its
	// time as the modal window from reaching past this call.
	BMessage reply;
	statusWindow.SendMessage(B_QUIT_REQUESTED, &reply);
	statusWindow = BMessenger();
}

status_report_hook SetStatusReportHook(status_report_hook hook)
{
	return sReportHook.exchange(hook);
}
