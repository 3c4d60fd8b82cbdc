#include "app/AboutDialog.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "app/InfoMenu.h"
#include "app/LexiquetteApp.h"
#include "app/MessageCodes.h"
#include "app/PictureView.h"
#include "app/PlaceWindow.h"
#include "app/Settings.h"
#include "dialog/BackgroundView.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Button.h"
#include "kit/interface/Font.h"
#include "kit/interface/StringView.h"
#include "kit/kernel/OS.h"

namespace {

constexpr int32 kSplashTime = 1000000; // microseconds
constexpr int32 kSplashStep = 10000;
constexpr uint32 kLeftTop = B_FOLLOW_LEFT | B_FOLLOW_TOP;
constexpr rgb_color kLinkColor = {0, 72, 170, 255};
constexpr const char* kDefaultNotice = "Copyright \xC2\xA9 2027 Pellory Software";

// The About windows that are open, oldest first. Only the newest takes the
// activation back, so that two About windows never pass it to and fro.
//
// Lock order: a window's lock, then sOpenLock (WindowActivated and the
// destructor run with the window locked). sOpenLock is never held while a
// window's lock is taken: CloseAll copies the list first.
std::mutex sOpenLock;
std::vector<BMessenger> sOpen;

bool IsNewestOpen(const AboutDialog* window)
{
	const BMessenger messenger(window);
	std::lock_guard<std::mutex> lock(sOpenLock);
	return !sOpen.empty() && sOpen.back() == messenger;
}

// The address line: a click asks the window to open the page.
class AddressView : public BStringView {
public:
	AddressView(BRect frame, const char* name, const std::string& address)
		: BStringView(frame, name, address.c_str(), kLeftTop, B_WILL_DRAW), fAddress(address)
	{
		SetHighColor(kLinkColor);
	}

	void MouseDown(BPoint) override
	{
		BMessage open(MSG_OPEN_URL);
		open.AddString("URL", fAddress.c_str());
		Window()->PostMessage(&open);
	}

private:
	std::string fAddress;
};

BPicture* LogoPicture()
{
	LexiquetteApp* app = GetLexiquetteApp();
	return app != nullptr ? app->LoadPicture(0) : nullptr;
}

} // namespace

bool SplashAtStartUp()
{
	const char* value = getenv("LEXIQUETTE_NO_SPLASH");
	return value == nullptr || value[0] == '\0';
}

std::string AboutNotice()
{
	LexiquetteApp* app = GetLexiquetteApp();
	std::string stored = app != nullptr ? StoredText(app->SettingsHandle(), "MakerNotice") : std::string();
	return stored.empty() ? kDefaultNotice : stored;
}

AboutDialog::AboutDialog(bool splash)
	: BWindow(BRect(200, 200, 600, 415), "About Lexiquette", B_MODAL_WINDOW, B_NOT_RESIZABLE, B_CURRENT_WORKSPACE),
	  splash(splash)
{
	{
		std::lock_guard<std::mutex> lock(sOpenLock);
		sOpen.push_back(BMessenger(this));
	}

	auto* background = new BackgroundView(Bounds(), "DialogView", 0, 0);
	AddChild(background);
	background->AddChild(new PictureView(LogoPicture(), BRect(20, 30, 93, 103), "Logo", 2, 0));
	auto* title = new BStringView(BRect(110, 30, 390, 54), "a", "Lexiquette", kLeftTop, B_WILL_DRAW);
	BFont bold(be_bold_font);
	bold.SetSize(18);
	title->SetFont(&bold, B_FONT_ALL);
	background->AddChild(title);
	background->AddChild(new BStringView(BRect(110, 56, 390, 70), "b", AboutNotice().c_str(), kLeftTop, B_WILL_DRAW));
	background->AddChild(new AddressView(BRect(110, 72, 390, 86), "c", InfoPageAddress(INFO_HOME_PAGE)));
	background->AddChild(new BStringView(BRect(110, 104, 390, 118), "e", "Version 1.0.1", kLeftTop, B_WILL_DRAW));
	auto* ok = new BButton(BRect(300, 170, 340, 190), "OKButton", "OK", new BMessage(B_QUIT_REQUESTED), kLeftTop,
		B_WILL_DRAW | B_NAVIGABLE);
	background->AddChild(ok);
	SetDefaultButton(ok);

	PlaceWindow(this);
	if (splash) {
		BMessage tick(MSG_SPLASH_TICK);
		tick.AddInt32("timeleft", kSplashTime);
		PostMessage(&tick);
	}
}

AboutDialog::~AboutDialog()
{
	const BMessenger messenger(this);
	std::lock_guard<std::mutex> lock(sOpenLock);
	std::erase(sOpen, messenger);
}

void AboutDialog::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case MSG_SPLASH_TICK:
			SplashTick(message);
			break;
		case MSG_OPEN_URL:
			OpenPage(message);
			break;
		default:
			break;
	}
}

void AboutDialog::SplashTick(BMessage* message)
{
	int32 left = 0;
	if (message->FindInt32("timeleft", &left) == B_OK && left > 0) {
		BMessage tick(MSG_SPLASH_TICK);
		tick.AddInt32("timeleft", left - kSplashStep);
		PostMessage(&tick);
		snooze(kSplashStep);
	} else {
		PostMessage(B_QUIT_REQUESTED);
	}
}

void AboutDialog::OpenPage(BMessage* message)
{
	PostMessage(B_QUIT_REQUESTED);
	OpenURLFromMessage(message);
}

void AboutDialog::WindowActivated(bool active)
{
	// In front of the program's other windows, not of other programs'.
	if (!active && LostActivationToOwnWindow() && IsNewestOpen(this))
		Activate();
	BWindow::WindowActivated(active);
}

void AboutDialog::CloseAll()
{
	std::vector<BMessenger> open;
	{
		std::lock_guard<std::mutex> lock(sOpenLock);
		open = sOpen;
	}
	for (const BMessenger& messenger : open) {
		// A window that quit meanwhile is no longer a target.
		if (!messenger.LockTarget())
			continue;
		BLooper* looper = nullptr;
		messenger.Target(&looper);
		if (looper != nullptr)
			looper->Quit();
	}
}
