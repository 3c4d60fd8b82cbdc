// STAND-IN for the dialogs; see DialogStandIns.h.

#include "app/DialogStandIns.h"

#include "app/LexiquetteApp.h"
#include "app/MessageCodes.h"
#include "kit/app/AppDefs.h"

AskUserWindow::AskUserWindow()
	: BLooper("AskUserWindow")
{
}

void AskUserWindow::Show()
{
	Run();
}

void AskUserWindow::MessageReceived(BMessage*)
{
}

bool AskUserWindow::QuitRequested()
{
	if (be_app != nullptr) {
		be_app->PostMessage(MSG_DIALOG_CLOSED);
		be_app->PostMessage(B_QUIT_REQUESTED);
	}
	return true;
}

OptionsDialog::OptionsDialog()
{
}

void OptionsDialog::Show()
{
	delete this;
}
