#pragma once

// Moving the options record (checking/OptionFlags.h) to and from the
// preference set "settings" that the application opened. Load runs once in
// the application's constructor; save runs when the options dialog is
// confirmed and when the program ends.

#include "kit/support/SupportDefs.h"

void LoadSettings();
void SaveSettings();
// 1 loads, any other mode saves.
void LoadOrSaveSettings(int16 mode);
