#pragma once

// STAND-IN for the About window, until the kit has windows: shows nothing.
// As a splash the real window closes itself after one second; opened from
// the Info menu it stays until "OK".

class AboutDialog {
public:
	explicit AboutDialog(bool splash);

	// Shows the window; the object deletes itself when the window closes.
	void Show();

	bool splash;
};
