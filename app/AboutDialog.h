#pragma once

// AboutDialog: the About window. Shown for about one second as a splash
// when the program starts (it counts itself down with MSG_SPLASH_TICK and
// quits), and from the Info menu without the countdown, until "OK". It is
// modal and takes the activation back whenever it loses it. Each window
// deletes itself when it quits; several may be open at once.
//
// The notice under the title is the setting "MakerNotice"; the address
// under it is the maker's home page ("HomePageURL", see app/InfoMenu.h).
// Clicking the address closes the window and opens the page.

#include <string>

#include "kit/interface/Window.h"

class AboutDialog : public BWindow {
public:
	// With `splash`, the countdown starts at once.
	explicit AboutDialog(bool splash);
	~AboutDialog() override;

	void MessageReceived(BMessage* message) override;
	void WindowActivated(bool active) override;

	// Quits every About window still open and waits until each is gone;
	// from a thread other than theirs. The application calls it before it
	// goes away, so that no countdown outlives it.
	static void CloseAll();

	bool splash;

private:
	void SplashTick(BMessage* message);
	void OpenPage(BMessage* message);
};

// Whether the program shows the splash at start-up: yes, unless the
// environment variable LEXIQUETTE_NO_SPLASH is set to a non-empty value
// (for scripted runs and tests, where a modal window that takes the
// activation for a second gets in the way).
bool SplashAtStartUp();

// The notice the About window shows: the setting "MakerNotice", else its
// default.
std::string AboutNotice();
