#pragma once

// The window behind "Preferences...": thirteen check boxes, each showing
// and setting one option of the settings record. OK copies them into the
// live options (the check run reads them at its next word) and saves the
// settings; Cancel closes the window and changes nothing. Each opening makes
// a new window, which reads the options as they are then; the window deletes
// itself when it closes.

#include "kit/interface/Window.h"

constexpr uint32 MSG_OPTIONS_OK = 3000;

class OptionsDialog : public BWindow {
public:
	OptionsDialog();
	~OptionsDialog() override;
	void MessageReceived(BMessage* message) override;

private:
	void StoreCheckBoxes();
};
