#include "kit/interface/Alert.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "kit/app/Invoker.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/app/ProgramAlert.h"
#include "kit/interface/Button.h"
#include "kit/interface/Screen.h"
#include "kit/interface/View.h"
#include "kit/interface/display/DisplayBackend.h"
#include "kit/kernel/OS.h"

namespace {

constexpr uint32 kMsgAlertButton = FourCC("_ALB");
constexpr uint32 kMsgAlertEnd = FourCC("_ALE");
constexpr float kWidth = 320; // Width() of the alert
constexpr float kTextLeft = 55;
constexpr float kMargin = 10;
constexpr float kButtonHeight = 20;
constexpr float kMinButtonWidth = 75;
constexpr float kStripeWidth = 30;

constexpr float kLineHeight = 14;

alert_function sPreviousAlertFunction = nullptr;

// The alerts being shown, for EndAll(). Its lock is taken last: nothing
// else is locked or waited for while it is held. Made on first use and never
// destroyed, like the window registry: an alert's window may end while the
// process exits.
struct OpenAlerts {
	std::mutex lock;
	bool allEnded = false;
	std::vector<std::pair<const BAlert*, BMessenger>> alerts;
};

OpenAlerts& OpenAlertState()
{
	static OpenAlerts* open = new OpenAlerts;
	return *open;
}

// Breaks `text` into lines no wider than `width`, at spaces and newlines; a
// word wider than the line stands alone on its line.
std::vector<std::string> WrapLines(const BFont& font, const std::string& text, float width)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start <= text.size()) {
		size_t end = text.find('\n', start);
		std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
		std::string line;
		size_t pos = 0;
		while (pos < paragraph.size()) {
			size_t space = paragraph.find(' ', pos);
			std::string word = paragraph.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
			std::string candidate = line.empty() ? word : line + " " + word;
			if (!line.empty() && font.StringWidth(candidate.c_str()) > width) {
				lines.push_back(line);
				line = word;
			} else {
				line = candidate;
			}
			if (space == std::string::npos)
				break;
			pos = space + 1;
		}
		lines.push_back(line);
		if (end == std::string::npos)
			break;
		start = end + 1;
	}
	return lines;
}

void ShowAlertInWindow(const char* text)
{
	if (DisplayBackend::Open() == nullptr) {
		sPreviousAlertFunction(text);
		return;
	}
	BAlert* alert = new BAlert("Message", text, "OK");
	alert->Go();
}

} // namespace

// The alert's background: the stripe, the icon and the wrapped text.
class AlertTextView : public BView {
public:
	AlertTextView(BRect frame, const char* text, alert_type type)
		: BView(frame, "_alert_text_", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fText(text != nullptr ? text : ""),
		  fType(type)
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}

	const char* Text() const { return fText.c_str(); }

	void Draw(BRect) override
	{
		BRect bounds = Bounds();
		SetHighColor(make_color(196, 196, 196));
		FillRect(BRect(bounds.left, bounds.top, bounds.left + kStripeWidth - 1, bounds.bottom));
		DrawIcon(BRect(14, 10, 45, 41));
		SetHighColor(make_color(0, 0, 0));
		float baseline = 12 + kLineHeight - 3;
		for (const std::string& line : WrapLines(*be_plain_font, fText, bounds.Width() - kTextLeft - kMargin)) {
			DrawString(line.c_str(), BPoint(kTextLeft, baseline));
			baseline += kLineHeight;
		}
	}

private:
	void DrawIcon(BRect r)
	{
		rgb_color color;
		const char* mark = "i";
		switch (fType) {
		case B_EMPTY_ALERT:
			return;
		case B_WARNING_ALERT:
			color = make_color(230, 150, 0);
			mark = "!";
			break;
		case B_STOP_ALERT:
			color = make_color(200, 30, 30);
			mark = "!";
			break;
		case B_IDEA_ALERT:
			color = make_color(230, 190, 0);
			break;
		case B_INFO_ALERT:
		default:
			color = make_color(40, 100, 200);
			break;
		}
		SetHighColor(make_color(120, 120, 120));
		FillEllipse(r.OffsetByCopy(2, 2));
		SetHighColor(color);
		FillEllipse(r);
		SetHighColor(make_color(255, 255, 255));
		BFont font(be_bold_font);
		font.SetSize(22);
		SetFont(&font);
		float width = StringWidth(mark);
		DrawString(mark, BPoint(std::floor(r.left + (r.Width() + 1 - width) / 2), r.top + 24));
		SetFont(be_plain_font);
	}

	std::string fText;
	alert_type fType;
};

struct BAlert::Result {
	std::mutex lock;
	std::condition_variable done;
	bool finished = false;
	int32 which = -1;
};

void InstallAlertRouting()
{
	static std::once_flag once;
	std::call_once(once, [] { sPreviousAlertFunction = SetAlertFunction(ShowAlertInWindow); });
}

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1, const char* button2,
	button_width width, alert_type type)
	: BWindow(BRect(0, 0, kWidth, 100), title, B_MODAL_WINDOW, B_NOT_RESIZABLE | B_NOT_CLOSABLE), fType(type)
{
	const char* labels[3] = {button0, button1, button2};
	for (const char* label : labels) {
		if (label == nullptr)
			break;
		fButtonCount++;
	}
	float textWidth = kWidth - kTextLeft - kMargin;
	float textHeight = kLineHeight * float(WrapLines(*be_plain_font, text != nullptr ? text : "", textWidth).size());
	float buttonTop = std::max(12 + textHeight, 42.0f) + 12;
	float height = buttonTop + kButtonHeight + kMargin - 1;
	ResizeTo(kWidth, height);

	fTextView = new AlertTextView(Bounds(), text, type);
	AddChild(fTextView);

	float widths[3] = {};
	float widest = kMinButtonWidth;
	for (int32 i = 0; i < fButtonCount; i++) {
		widths[i] = std::max(kMinButtonWidth, std::ceil(be_plain_font->StringWidth(labels[i])) + 20);
		widest = std::max(widest, widths[i]);
	}
	float right = kWidth - kMargin;
	for (int32 i = fButtonCount - 1; i >= 0; i--) {
		float w = width == B_WIDTH_FROM_WIDEST ? widest : widths[i];
		BMessage* message = new BMessage(kMsgAlertButton);
		message->AddInt32("which", i);
		BRect frame(right - w + 1, buttonTop, right, buttonTop + kButtonHeight);
		fButtons[i] = new BButton(frame, "_alert_button_", labels[i], message);
		fTextView->AddChild(fButtons[i]);
		right -= w + 8;
	}
	if (fButtonCount > 0)
		SetDefaultButton(fButtons[fButtonCount - 1]);

	BRect screen = BScreen(this).Frame();
	MoveTo(std::floor(screen.Width() / 2 - kWidth / 2), std::floor(screen.Height() / 3 - height / 2));
}

BAlert::~BAlert()
{
	{
		std::lock_guard<std::mutex> lock(OpenAlertState().lock);
		std::erase_if(OpenAlertState().alerts, [this](const auto& open) { return open.first == this; });
	}
	if (fResult != nullptr) {
		std::lock_guard<std::mutex> lock(fResult->lock);
		if (!fResult->finished) {
			fResult->finished = true;
			fResult->done.notify_all();
		}
	}
	delete fInvoker;
}

const char* BAlert::Text() const
{
	return fTextView->Text();
}

BButton* BAlert::ButtonAt(int32 index) const
{
	if (index < 0 || index >= fButtonCount)
		return nullptr;
	return fButtons[index];
}

int32 BAlert::Go()
{
	if (DisplayBackend::Open() == nullptr) {
		// Nobody could ever press a button: say what the alert said, and
		// answer that no button was pressed.
		fprintf(stderr, "%s: %s\n", Title(), Text());
		Quit();
		return B_ALERT_ENDED;
	}
	std::shared_ptr<Result> result = std::make_shared<Result>();
	fResult = result;
	if (!Register()) {
		fprintf(stderr, "%s: %s\n", Title(), Text());
		Quit();
		return B_ALERT_ENDED;
	}
	BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
	Show(); // from here on the alert may be gone at any time
	std::unique_lock<std::mutex> lock(result->lock);
	while (!result->finished) {
		if (caller != nullptr) {
			lock.unlock();
			caller->UpdateIfNeeded();
			lock.lock();
			result->done.wait_for(lock, std::chrono::milliseconds(50));
		} else {
			result->done.wait(lock);
		}
	}
	return result->which;
}

status_t BAlert::Go(BInvoker* invoker)
{
	fInvoker = invoker;
	if (!Register()) {
		fprintf(stderr, "%s: %s\n", Title(), Text());
		Finish(B_ALERT_ENDED);
		return B_OK;
	}
	Show();
	return B_OK;
}

bool BAlert::Register()
{
	std::lock_guard<std::mutex> lock(OpenAlertState().lock);
	if (OpenAlertState().allEnded)
		return false;
	OpenAlertState().alerts.emplace_back(this, BMessenger(nullptr, this));
	return true;
}

void BAlert::EndAll()
{
	std::vector<BMessenger> open;
	{
		std::lock_guard<std::mutex> lock(OpenAlertState().lock);
		OpenAlertState().allEnded = true;
		for (const auto& each : OpenAlertState().alerts)
			open.push_back(each.second);
	}
	// An alert already gone drops the message with its port.
	for (BMessenger& alert : open)
		alert.SendMessage(kMsgAlertEnd);
}

bool BAlert::AllEnded()
{
	std::lock_guard<std::mutex> lock(OpenAlertState().lock);
	return OpenAlertState().allEnded;
}

void BAlert::ResumeAll()
{
	std::lock_guard<std::mutex> lock(OpenAlertState().lock);
	OpenAlertState().allEnded = false;
}

void BAlert::MessageReceived(BMessage* message)
{
	if (message->what == kMsgAlertEnd) {
		Finish(B_ALERT_ENDED);
		return;
	}
	if (message->what != kMsgAlertButton) {
		BWindow::MessageReceived(message);
		return;
	}
	int32 which = -1;
	if (message->FindInt32("which", &which) == B_OK)
		Finish(which);
}

bool BAlert::QuitRequested()
{
	return true;
}

void BAlert::Finish(int32 which)
{
	if (fInvoker != nullptr && fInvoker->Message() != nullptr) {
		BMessage copy(*fInvoker->Message());
		copy.AddInt32("which", which);
		fInvoker->Invoke(&copy);
	}
	if (fResult != nullptr) {
		std::lock_guard<std::mutex> lock(fResult->lock);
		fResult->which = which;
		fResult->finished = true;
		fResult->done.notify_all();
	}
	Quit();
}
