#include "prefs/PrefPaths.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"
#include "kit/storage/StorageDefs.h"
#include "prefs/Prefs.h"

namespace prefs_private {

namespace {

constexpr size_t kMaxPathLength = 1024;

// Makes one folder; an existing folder is fine. A folder made here gets
// `mode` whole when `exact` asks for it (mkdir leaves out what the umask
// names); an existing one is left as it is.
enum FolderMode { kLessUmask, kExactMode };
status_t MakeFolder(const std::string& path, mode_t mode, FolderMode exact = kLessUmask)
{
	if (mkdir(path.c_str(), mode) == 0) {
		if (exact == kExactMode)
			chmod(path.c_str(), mode);
		return B_OK;
	}
	int error = errno;
	struct stat st;
	if (error == EEXIST && stat(path.c_str(), &st) == 0)
		return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
	if (error == ENOTDIR)
		return B_NOT_A_DIRECTORY;
	return B_ENTRY_NOT_FOUND;
}

} // namespace

bool IsValidSetName(const char* setName)
{
	if (setName == nullptr || setName[0] == '\0' || setName[0] == '/')
		return false;
	const char* part = setName;
	for (;;) {
		const char* end = strchr(part, '/');
		size_t length = end != nullptr ? size_t(end - part) : strlen(part);
		if (length == 0 || (length == 1 && part[0] == '.') || (length == 2 && part[0] == '.' && part[1] == '.'))
			return false;
		if (end == nullptr)
			return true;
		part = end + 1;
	}
}

status_t SettingsFolder(bool perUser, std::string* path)
{
	BPath folder;
	status_t status = find_directory(perUser ? B_USER_SETTINGS_DIRECTORY : B_COMMON_SETTINGS_DIRECTORY, &folder, true);
	if (status != B_OK)
		return status;
	*path = folder.Path();
	return B_OK;
}

status_t SetFilePath(const std::string& appName, const char* setName, bool perUser, std::string* path)
{
	if (!IsValidSetName(setName))
		return B_BAD_VALUE;
	std::string result;
	status_t status = SettingsFolder(perUser, &result);
	if (status != B_OK)
		return status;

	// The whole path is measured, the common folder included.
	size_t length = result.size() + 1 + strlen(kAppFolderPrefix) + appName.size() + 1 + strlen(setName);
	if (!perUser)
		length += 1 + strlen(kCommonFolder);
	if (length > kMaxPathLength)
		return PREF_PATH_TOO_LONG;

	result += "/";
	result += kAppFolderPrefix;
	result += appName;
	if ((status = MakeFolder(result, 0777)) != B_OK)
		return status;
	if (!perUser) {
		result += "/";
		result += kCommonFolder;
		// Shared by every user: writable by all, with the sticky bit so that
		// nobody removes another user's files.
		if ((status = MakeFolder(result, 01777, kExactMode)) != B_OK)
			return status;
	}

	const char* part = setName;
	for (const char* slash; (slash = strchr(part, '/')) != nullptr; part = slash + 1) {
		result += "/";
		result.append(part, size_t(slash - part));
		if ((status = MakeFolder(result, 0777)) != B_OK)
			return status;
	}
	result += "/";
	result += part;
	*path = result;
	return B_OK;
}

status_t AppSetsFolder(const std::string& appName, bool perUser, std::string* path)
{
	BPath folder;
	status_t status = find_directory(perUser ? B_USER_SETTINGS_DIRECTORY : B_COMMON_SETTINGS_DIRECTORY, &folder, false);
	if (status != B_OK)
		return status;
	std::string result = folder.Path();
	result += "/";
	result += kAppFolderPrefix;
	result += appName;
	if (!perUser) {
		result += "/";
		result += kCommonFolder;
	}
	*path = result;
	return B_OK;
}

status_t RemoveTree(const std::string& path)
{
	// Closed on every way out, an exception included.
	std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
	if (dir == nullptr)
		return status_for_errno(errno);
	status_t first = B_OK;
	while (struct dirent* entry = readdir(dir.get())) {
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		std::string child = path + "/" + entry->d_name;
		struct stat st;
		status_t status = B_OK;
		if (lstat(child.c_str(), &st) != 0)
			status = status_for_errno(errno);
		else if (S_ISDIR(st.st_mode))
			status = RemoveTree(child);
		else if (unlink(child.c_str()) != 0)
			status = status_for_errno(errno);
		if (first == B_OK)
			first = status;
	}
	dir.reset();
	if (rmdir(path.c_str()) != 0 && first == B_OK)
		first = status_for_errno(errno);
	return first;
}

} // namespace prefs_private
