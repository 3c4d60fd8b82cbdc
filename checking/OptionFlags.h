#pragma once

// The program's eighteen on/off options, one byte each (0 off, anything else
// on), in the order in which they are stored. The record is live: the check
// run, the suggestion generator and the dialogs read it directly, the
// options dialog writes it, and LoadSettings / SaveSettings (app/Settings.h)
// move it to and from the preference set "settings". Each field is named
// after its key in that set.

#include "kit/support/SupportDefs.h"

// Where the options are stored: the preference set "settings" of the
// program's preferences.
constexpr const char* kOptionsOwner = "x-vnd.pellory-LXQE";
constexpr const char* kOptionsSetName = "settings";

struct OptionFlags {
	uint8 QuickAdd = 0;
	uint8 QuickSkip = 0;
	uint8 QuickReplace = 0;
	uint8 QuickDelete = 0;
	uint8 CheckCaps = 1;
	uint8 HTML = 0;
	uint8 CheckDup = 1;
	uint8 CheckNum = 1;
	uint8 CheckPSpace = 0;
	uint8 CheckPCap = 1;
	uint8 CheckHyph = 0;
	uint8 MakBak = 0;
	uint8 doAGuess = 1;
	uint8 ExtGuess = 1;
	uint8 CheckSpcPunc = 1;
	uint8 CheckAn = 1;
	uint8 Check2Space = 0;
	uint8 optQuitAfterTP = 0;
};

extern OptionFlags options;

// The record's fields by their stored keys, in stored order.
struct OptionName {
	const char* name;
	uint8 OptionFlags::*flag;
};
constexpr int kOptionNameCount = 18;
extern const OptionName kOptionNames[kOptionNameCount];

// The field stored under `name` (exactly, case-sensitive), or null.
uint8 OptionFlags::*FindOption(const char* name);

// Gives each flag of *flags the first byte of what `stored` finds under its
// key (true with at least one byte), or its default when nothing is found.
typedef bool (*stored_option_reader)(void* cookie, const char* key, uint8* value);
void LoadOptions(stored_option_reader stored, void* cookie, OptionFlags* flags);
