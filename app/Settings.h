#pragma once

// Moving the options record (checking/OptionFlags.h) to and from the
// preference set "settings" that the application opened.
//
// Each of the eighteen flags is stored under its key as one 'BOOL' byte (0 or
// 1); the dictionary's path is stored under "dictname" as a 'CSTR' item with
// its terminating 0. A key that is missing or cannot be read gives the flag
// its default (OptionFlags' initial value). Errors while saving are ignored:
// the flags in memory stay in force.
//
// Threads: the PREF calls may come from any thread. Loading and the save at
// exit run on the application's thread, the save after the options dialog's
// OK on that dialog's thread; the flags are plain bytes without a lock.

#include <string>

#include "kit/support/SupportDefs.h"

struct OptionFlags;
struct PrefSet;

// Reads the eighteen flags of `set` into *flags. "dictname" is not read here.
void LoadSettingsFrom(PrefSet* set, OptionFlags* flags);

// Writes the eighteen flags (each as 1 when not 0), and "dictname" when
// `dictionaryName` is not null, then saves the set to disk.
void SaveSettingsTo(PrefSet* set, const OptionFlags& flags, const char* dictionaryName);

// The text stored under `key` (up to its first 0), copied out; empty when
// it is missing or unreadable.
std::string StoredText(PrefSet* set, const char* key);

// The stored "dictname", copied out; empty when it is missing or unreadable.
// For the dictionary store's DictOpen mode 0.
std::string ConfiguredDictionaryName(PrefSet* set);

// The program's: the application's set "settings", the live `options` and
// the application's dictionaryName. Without an application object they do
// nothing.
void LoadSettings();
void SaveSettings();
// 1 loads, any other mode saves.
void LoadOrSaveSettings(int16 mode);
