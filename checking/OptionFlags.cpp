#include "checking/OptionFlags.h"

#include <cstring>

OptionFlags options;

const OptionName kOptionNames[kOptionNameCount] = {
	{"QuickAdd", &OptionFlags::QuickAdd},
	{"QuickSkip", &OptionFlags::QuickSkip},
	{"QuickReplace", &OptionFlags::QuickReplace},
	{"QuickDelete", &OptionFlags::QuickDelete},
	{"CheckCaps", &OptionFlags::CheckCaps},
	{"HTML", &OptionFlags::HTML},
	{"CheckDup", &OptionFlags::CheckDup},
	{"CheckNum", &OptionFlags::CheckNum},
	{"CheckPSpace", &OptionFlags::CheckPSpace},
	{"CheckPCap", &OptionFlags::CheckPCap},
	{"CheckHyph", &OptionFlags::CheckHyph},
	{"MakBak", &OptionFlags::MakBak},
	{"doAGuess", &OptionFlags::doAGuess},
	{"ExtGuess", &OptionFlags::ExtGuess},
	{"CheckSpcPunc", &OptionFlags::CheckSpcPunc},
	{"CheckAn", &OptionFlags::CheckAn},
	{"Check2Space", &OptionFlags::Check2Space},
	{"optQuitAfterTP", &OptionFlags::optQuitAfterTP},
};

uint8 OptionFlags::*FindOption(const char* name)
{
	for (const OptionName& each : kOptionNames) {
		if (strcmp(each.name, name) == 0)
			return each.flag;
	}
	return nullptr;
}

void LoadOptions(stored_option_reader stored, void* cookie, OptionFlags* flags)
{
	const OptionFlags defaults;
	for (const OptionName& each : kOptionNames) {
		uint8 value = 0;
		if (stored(cookie, each.name, &value))
			flags->*each.flag = value;
		else
			flags->*each.flag = defaults.*each.flag;
	}
}
