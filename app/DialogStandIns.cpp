// STAND-IN for the options dialog; see DialogStandIns.h.

#include "app/DialogStandIns.h"

OptionsDialog::OptionsDialog()
{
}

void OptionsDialog::Show()
{
	delete this;
}
