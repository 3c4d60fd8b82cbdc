#include "app/Settings.h"

#include <cstring>

#include "app/LexiquetteApp.h"
#include "checking/OptionFlags.h"
#include "prefs/Prefs.h"

const SettingsKey kSettingsKeys[kSettingsKeyCount] = {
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

namespace {

constexpr const char* kDictionaryNameKey = "dictname";

} // namespace

void LoadSettingsFrom(PrefSet* set, OptionFlags* flags)
{
	const OptionFlags defaults;
	for (const SettingsKey& each : kSettingsKeys) {
		const void* data = nullptr;
		ssize_t size = 0;
		type_code type = 0;
		// Any type is taken; an item without a byte counts as missing.
		if (PREFGetData(set, each.key, &data, &size, &type) == B_OK && data != nullptr && size >= 1)
			flags->*each.flag = *static_cast<const uint8*>(data);
		else
			flags->*each.flag = defaults.*each.flag;
	}
}

void SaveSettingsTo(PrefSet* set, const OptionFlags& flags, const char* dictionaryName)
{
	for (const SettingsKey& each : kSettingsKeys) {
		uint8 value = flags.*each.flag != 0 ? 1 : 0;
		PREFSetData(set, each.key, &value, 1, B_BOOL_TYPE);
	}
	if (dictionaryName != nullptr)
		PREFSetData(set, kDictionaryNameKey, dictionaryName, ssize_t(strlen(dictionaryName) + 1), B_STRING_TYPE);
	PREFSaveSet(set);
}

std::string ConfiguredDictionaryName(PrefSet* set)
{
	const void* data = nullptr;
	ssize_t size = 0;
	type_code type = 0;
	if (PREFGetData(set, kDictionaryNameKey, &data, &size, &type) != B_OK || data == nullptr || size <= 0)
		return std::string();
	// Up to the first 0, never past the item's end.
	const char* text = static_cast<const char*>(data);
	return std::string(text, strnlen(text, size_t(size)));
}

void LoadSettings()
{
	if (LexiquetteApp* app = GetLexiquetteApp())
		LoadSettingsFrom(app->SettingsHandle(), &options);
}

void SaveSettings()
{
	if (LexiquetteApp* app = GetLexiquetteApp())
		SaveSettingsTo(app->SettingsHandle(), options, app->GetDictionaryName());
}

void LoadOrSaveSettings(int16 mode)
{
	if (mode == 1)
		LoadSettings();
	else
		SaveSettings();
}
