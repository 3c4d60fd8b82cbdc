#pragma once

// The Info menu of the spelling dialog and opening web pages in the
// desktop's browser.
//
// The three page addresses are settings ("HomePageURL", "HelpPageURL",
// "TextportPageURL" in the preference set "settings", text items); without
// them the defaults serve without the internet where they can: the help page
// is the program's own, help.html installed beside it, as a file: address.

#include <string>

#include "kit/app/Handler.h"
#include "kit/interface/Menu.h"

class BLooper;
class BMessage;

enum info_page {
	INFO_HOME_PAGE,
	INFO_HELP_PAGE,
	INFO_TEXTPORT_PAGE,
};

// The page's address from the settings, else its default.
std::string InfoPageAddress(info_page page);

// A file: address of `path`, every byte outside the unreserved ones and '/'
// percent-encoded.
std::string FileAddress(const std::string& path);

// Asks the roster to start the browser with the address; the result is not checked.
void OpenURL(const char* url);
// OpenURL of the message's "URL" string, when it has one.
void OpenURLFromMessage(BMessage* message);

class InfoMenuHandler : public BHandler {
public:
	InfoMenuHandler();
	~InfoMenuHandler() override;
	void MessageReceived(BMessage* message) override;
};

// "About Lexiquette..." (to the application) and the three web pages (to
// the menu's handler, added to `looper`: the spelling dialog).
class InfoMenu : public BMenu {
public:
	explicit InfoMenu(BLooper* looper);
	~InfoMenu() override;

private:
	InfoMenuHandler* fHandler;
};
