#pragma once

// STAND-IN for the options dialog (dialog/), until it joins the build: it
// shows nothing.

class OptionsDialog {
public:
	OptionsDialog();

	// Shows the dialog; the object deletes itself when the dialog closes.
	void Show();
};
