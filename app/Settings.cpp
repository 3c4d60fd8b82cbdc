// STAND-IN for the settings: the defaults apply and nothing is stored.

#include "app/Settings.h"

#include "checking/OptionFlags.h"

void LoadSettings()
{
	options = OptionFlags();
}

void SaveSettings()
{
}

void LoadOrSaveSettings(int16 mode)
{
	if (mode == 1)
		LoadSettings();
	else
		SaveSettings();
}
