// STAND-IN for the About window; see AboutDialog.h.

#include "app/AboutDialog.h"

AboutDialog::AboutDialog(bool splash)
	: splash(splash)
{
}

void AboutDialog::Show()
{
	delete this;
}
