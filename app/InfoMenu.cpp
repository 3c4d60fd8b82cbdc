#include "app/InfoMenu.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/LexiquetteApp.h"
#include "app/MessageCodes.h"
#include "app/Settings.h"
#include "dictionary/DictHooks.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Application.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/app/Roster.h"
#include "kit/interface/MenuItem.h"
#include "kit/support/Autolock.h"

namespace {

struct InfoPage {
	const char* label;
	const char* key;
	const char* defaultAddress; // null: the program's own help page
};

const InfoPage kPages[] = {
	{"Pellory Software Web Page", "HomePageURL", "https://lexiquette.github.io/"},
	{"Help and Technical Support", "HelpPageURL", nullptr},
	{"Find Textport Applications", "TextportPageURL", "https://lexiquette.github.io/textport.html"},
};

std::string StoredAddress(const char* key)
{
	LexiquetteApp* app = GetLexiquetteApp();
	return app != nullptr ? StoredText(app->SettingsHandle(), key) : std::string();
}

} // namespace

std::string FileAddress(const std::string& path)
{
	std::string address = "file://";
	for (unsigned char byte : path) {
		if (isalnum(byte) || strchr("-._~/", byte) != nullptr) {
			address += char(byte);
		} else {
			char escaped[4];
			snprintf(escaped, sizeof(escaped), "%%%02X", byte);
			address += escaped;
		}
	}
	return address;
}

std::string InfoPageAddress(info_page page)
{
	const InfoPage& info = kPages[page];
	std::string stored = StoredAddress(info.key);
	if (!stored.empty())
		return stored;
	if (info.defaultAddress != nullptr)
		return info.defaultAddress;
	return FileAddress(DictProgramFolder() + "/help.html");
}

void OpenURL(const char* url)
{
	if (url == nullptr || be_roster == nullptr)
		return;
	const char* args[] = {url};
	be_roster->Launch(kBrowserSignature, 1, args);
}

void OpenURLFromMessage(BMessage* message)
{
	const char* url = nullptr;
	if (message != nullptr && message->FindString("URL", &url) == B_OK)
		OpenURL(url);
}

InfoMenuHandler::InfoMenuHandler() : BHandler(nullptr) {}

InfoMenuHandler::~InfoMenuHandler() = default;

void InfoMenuHandler::MessageReceived(BMessage* message)
{
	if (message->what == MSG_OPEN_URL)
		OpenURLFromMessage(message);
}

InfoMenu::InfoMenu(BLooper* looper) : BMenu("Info", B_ITEMS_IN_COLUMN), fHandler(new InfoMenuHandler)
{
	looper->AddHandler(fHandler);
	BMenuItem* about = new BMenuItem("About Lexiquette...", new BMessage(B_ABOUT_REQUESTED));
	about->SetTarget(be_app);
	AddItem(about);
	for (int page = INFO_HOME_PAGE; page <= INFO_TEXTPORT_PAGE; page++) {
		BMessage* message = new BMessage(MSG_OPEN_URL);
		message->AddString("URL", InfoPageAddress(info_page(page)));
		BMenuItem* item = new BMenuItem(kPages[page].label, message);
		item->SetTarget(fHandler);
		AddItem(item);
	}
}

InfoMenu::~InfoMenu()
{
	BLooper* looper = fHandler->Looper();
	if (looper != nullptr) {
		BAutolock lock(looper);
		looper->RemoveHandler(fHandler);
	}
	delete fHandler;
}
