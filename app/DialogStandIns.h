#pragma once

// STAND-IN for the spelling dialog and the options dialog (dialog/), until
// the kit has windows. The spelling dialog is a looper without a window:
// it ignores every command and, asked to quit, tells the application as the
// real window does ('AUDy', then B_QUIT_REQUESTED). The options dialog shows
// nothing. Replace this pair when the dialogs join the build.

#include "kit/app/Looper.h"

class AskUserWindow : public BLooper {
public:
	AskUserWindow();

	void Show(); // starts the looper
	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
};

class OptionsDialog {
public:
	OptionsDialog();

	// Shows the dialog; the object deletes itself when the dialog closes.
	void Show();
};
