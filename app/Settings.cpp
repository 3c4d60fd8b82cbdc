#include "app/Settings.h"

#include <cstring>

#include "app/LexiquetteApp.h"
#include "checking/OptionFlags.h"
#include "prefs/Prefs.h"

namespace {

constexpr const char* kDictionaryNameKey = "dictname";

} // namespace

void LoadSettingsFrom(PrefSet* set, OptionFlags* flags)
{
	LoadOptions(
		[](void* cookie, const char* key, uint8* value) {
			const void* data = nullptr;
			ssize_t size = 0;
			type_code type = 0;
			// Any type is taken; an item without a byte counts as missing.
			if (PREFGetData(static_cast<PrefSet*>(cookie), key, &data, &size, &type) != B_OK || data == nullptr
				|| size < 1)
				return false;
			*value = *static_cast<const uint8*>(data);
			return true;
		},
		set, flags);
}

void SaveSettingsTo(PrefSet* set, const OptionFlags& flags, const char* dictionaryName)
{
	for (const OptionName& each : kOptionNames) {
		uint8 value = flags.*each.flag != 0 ? 1 : 0;
		PREFSetData(set, each.name, &value, 1, B_BOOL_TYPE);
	}
	if (dictionaryName != nullptr)
		PREFSetData(set, kDictionaryNameKey, dictionaryName, ssize_t(strlen(dictionaryName) + 1), B_STRING_TYPE);
	PREFSaveSet(set);
}

std::string StoredText(PrefSet* set, const char* key)
{
	const void* data = nullptr;
	ssize_t size = 0;
	type_code type = 0;
	if (set == nullptr || PREFGetData(set, key, &data, &size, &type) != B_OK || data == nullptr || size <= 0)
		return std::string();
	// Up to the first 0, never past the item's end.
	const char* text = static_cast<const char*>(data);
	return std::string(text, strnlen(text, size_t(size)));
}

std::string ConfiguredDictionaryName(PrefSet* set)
{
	return StoredText(set, kDictionaryNameKey);
}

void LoadSettings()
{
	if (LexiquetteApp* app = GetLexiquetteApp())
		LoadSettingsFrom(app->SettingsHandle(), &options);
}

void SaveSettings()
{
	if (LexiquetteApp* app = GetLexiquetteApp()) {
		const std::string name = app->GetDictionaryName();
		SaveSettingsTo(app->SettingsHandle(), options, name.empty() ? nullptr : name.c_str());
	}
}

void LoadOrSaveSettings(int16 mode)
{
	if (mode == 1)
		LoadSettings();
	else
		SaveSettings();
}
