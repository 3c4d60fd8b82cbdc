#pragma once

// Where sets live:
//   <settings folder>/_LP_<application>/<set name>                      per user
//   <common settings folder>/_LP_<application>/(libprefs common)/<set>  common
// The settings folder is B_USER_SETTINGS_DIRECTORY, the common one
// B_COMMON_SETTINGS_DIRECTORY. A set name may name sub-folders with "/".

#include <string>

#include "kit/support/SupportDefs.h"

namespace prefs_private {

constexpr const char* kAppFolderPrefix = "_LP_";
constexpr const char* kCommonFolder = "(libprefs common)";

// Whether a set name stays inside the application's folder: not null, not
// empty, not absolute, and no empty, "." or ".." component.
bool IsValidSetName(const char* setName);

// The settings folder itself, created when missing.
status_t SettingsFolder(bool perUser, std::string* path);

// The set's file path, creating every folder on the way (but not the file).
// B_BAD_VALUE for a set name that is not valid, PREF_PATH_TOO_LONG for a path
// longer than 1024 bytes, B_NOT_A_DIRECTORY when a folder on the way is
// something else, B_ENTRY_NOT_FOUND when one cannot be made.
status_t SetFilePath(const std::string& appName, const char* setName, bool perUser, std::string* path);

// The folder that holds the application's sets (per user: _LP_<app>; common:
// _LP_<app>/(libprefs common)), without creating anything.
status_t AppSetsFolder(const std::string& appName, bool perUser, std::string* path);

// Removes everything inside the folder `path`, depth first, and then the
// folder itself. Symbolic links are removed, never followed. Goes on past
// errors and returns the first one; a missing folder is B_ENTRY_NOT_FOUND.
status_t RemoveTree(const std::string& path);

} // namespace prefs_private
