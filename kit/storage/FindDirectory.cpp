#include "kit/storage/FindDirectory.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>

#include "kit/storage/Path.h"
#include "kit/storage/StoragePrivate.h"

namespace {

const char kCommonSettingsFolder[] = "/var/lib/lexiquette-kit/settings";

// The environment variable `name` when it holds an absolute path.
const char* AbsoluteVariable(const char* name)
{
	const char* value = getenv(name);
	return value != nullptr && value[0] == '/' ? value : nullptr;
}

std::string HomeFolder()
{
	if (const char* home = AbsoluteVariable("HOME"))
		return home;
	if (struct passwd* entry = getpwuid(getuid())) {
		if (entry->pw_dir != nullptr && entry->pw_dir[0] == '/')
			return entry->pw_dir;
	}
	return "/";
}

std::string UnderHome(const char* variable, const char* fallback)
{
	if (const char* value = AbsoluteVariable(variable))
		return value;
	return HomeFolder() + fallback;
}

// The folder for `which` and the mode its missing parts are made with;
// false for a folder the kit does not know.
bool FolderFor(directory_which which, std::string* folder, mode_t* mode)
{
	*mode = 0700;
	switch (which) {
	case B_USER_DIRECTORY:
		*folder = HomeFolder();
		return true;
	case B_USER_CONFIG_DIRECTORY:
	case B_USER_SETTINGS_DIRECTORY:
		*folder = UnderHome("XDG_CONFIG_HOME", "/.config");
		return true;
	case B_USER_DATA_DIRECTORY:
		*folder = UnderHome("XDG_DATA_HOME", "/.local/share");
		return true;
	case B_USER_CACHE_DIRECTORY:
		*folder = UnderHome("XDG_CACHE_HOME", "/.cache");
		return true;
	case B_COMMON_SETTINGS_DIRECTORY: {
		const char* override = AbsoluteVariable("KIT_COMMON_SETTINGS_DIR");
		*folder = override != nullptr ? override : kCommonSettingsFolder;
		*mode = 0755;
		return true;
	}
	case B_SYSTEM_TEMP_DIRECTORY:
	case B_COMMON_TEMP_DIRECTORY: {
		const char* tmp = AbsoluteVariable("TMPDIR");
		*folder = tmp != nullptr ? tmp : "/tmp";
		*mode = 01777;
		return true;
	}
	}
	return false;
}

status_t Locate(directory_which which, bool createIt, std::string* folder)
{
	mode_t mode;
	if (!FolderFor(which, folder, &mode))
		return B_BAD_VALUE;
	*folder = storage_private::AbsolutePath(folder->c_str());
	if (createIt)
		return storage_private::CreateFolders(*folder, mode);
	return B_OK;
}

} // namespace

status_t find_directory(directory_which which, dev_t /*device*/, bool createIt, char* path, int32 length)
{
	if (path == nullptr || length <= 0)
		return B_BAD_VALUE;
	std::string folder;
	status_t status = Locate(which, createIt, &folder);
	if (status != B_OK)
		return status;
	if (folder.size() >= size_t(length))
		return B_NAME_TOO_LONG;
	memcpy(path, folder.c_str(), folder.size() + 1);
	return B_OK;
}

status_t find_directory(directory_which which, BPath* path, bool createIt, BVolume* /*volume*/)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	std::string folder;
	status_t status = Locate(which, createIt, &folder);
	if (status != B_OK) {
		path->Unset();
		return status;
	}
	return path->SetTo(folder.c_str());
}
