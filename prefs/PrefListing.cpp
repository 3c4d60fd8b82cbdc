#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"
#include "prefs/PrefPaths.h"
#include "prefs/PrefRecords.h"
#include "prefs/PrefSetFile.h"
#include "prefs/PrefsOwn.h"

// Listings of applications, of an application's sets and of a set's items.
// A cookie is made by the first call and owned by the caller until the
// matching Dispose call.

struct PrefNameCookie {
	size_t next = 0;
	std::vector<std::string> names;
};

struct PrefDataCookie {
	PrefSet* set = nullptr;
	int32 next = 0;
};

namespace prefs_private {

namespace {

// The names in `folder`, sorted; entries that cannot be examined are left out.
std::vector<std::string> FolderEntries(const std::string& folder)
{
	std::vector<std::string> names;
	// Closed on every way out, an exception included.
	std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
	if (dir == nullptr)
		return names;
	while (struct dirent* entry = readdir(dir.get())) {
		if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
			names.push_back(entry->d_name);
	}
	dir.reset();
	std::sort(names.begin(), names.end());
	return names;
}

bool IsFolder(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsPlainFile(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether `name`, one of the sorted `entries` of a folder, is the temporary
// file of a save of another entry (under way, or left by a killed process).
bool IsSaveTemporary(const std::string& name, const std::vector<std::string>& entries)
{
	constexpr size_t kDecoration = 8; // "." before the leaf, "." and six after
	if (name.size() <= kDecoration)
		return false;
	std::string leaf = name.substr(1, name.size() - kDecoration);
	return IsSaveTemporaryOf(name, leaf) && std::binary_search(entries.begin(), entries.end(), leaf);
}

// Every plain file below `folder`, depth first, by its path relative to `top`.
void CollectSetFiles(const std::string& folder, const std::string& prefix, std::vector<std::string>* names)
{
	std::vector<std::string> entries = FolderEntries(folder);
	for (const std::string& name : entries) {
		if (IsSaveTemporary(name, entries))
			continue;
		std::string path = folder + "/" + name;
		if (IsFolder(path))
			CollectSetFiles(path, prefix + name + "/", names);
		else if (IsPlainFile(path))
			names->push_back(prefix + name);
	}
}

void CopyName(const std::string& source, char* name, size_t size)
{
	size_t length = std::min(source.size(), size - 1);
	memcpy(name, source.data(), length);
	name[length] = '\0';
}

status_t NextName(PrefNameCookie* cookie, char* name, size_t size)
{
	if (cookie->next >= cookie->names.size())
		return PREF_NOT_FOUND;
	CopyName(cookie->names[cookie->next++], name, size);
	return B_OK;
}

// Checks the common arguments, takes prefsLock and makes the cookie on the
// first call with `build`. On success prefsLock is held.
template <typename Build>
status_t StartNameListing(PrefApp* app, PrefNameCookie** cookie, char* name, size_t size, Build build)
{
	if (app == nullptr || cookie == nullptr || name == nullptr || size == 0)
		return B_BAD_VALUE;
	if (LockPrefs() != B_OK)
		return PREF_LOCK_FAILED;
	if (!IsLiveHandle(kAppHandle, app)) {
		UnlockPrefs();
		return B_BAD_VALUE;
	}
	if (*cookie == nullptr) {
		PrefNameCookie* made = new (std::nothrow) PrefNameCookie;
		if (made == nullptr) {
			UnlockPrefs();
			return B_NO_MEMORY;
		}
		status_t status = B_OK;
		try {
			build(&made->names);
		} catch (const std::bad_alloc&) {
			status = B_NO_MEMORY;
		}
		if (status == B_OK)
			status = RegisterHandle(kNameCookieHandle, made);
		if (status != B_OK) {
			delete made;
			UnlockPrefs();
			return status;
		}
		*cookie = made;
	} else if (!IsLiveHandle(kNameCookieHandle, *cookie)) {
		UnlockPrefs();
		return B_BAD_VALUE;
	}
	return B_OK;
}

status_t DisposeNameCookie(PrefNameCookie* cookie)
{
	if (cookie == nullptr)
		return B_ERROR;
	if (!IsLiveHandle(kNameCookieHandle, cookie))
		return B_BAD_VALUE;
	UnregisterHandle(kNameCookieHandle, cookie);
	delete cookie;
	return B_OK;
}

} // namespace

status_t ListApplications(PrefApp* app, bool perUser, PrefNameCookie** cookie, char* name, size_t size)
{
	status_t status = StartNameListing(app, cookie, name, size, [perUser](std::vector<std::string>* names) {
		BPath base;
		if (find_directory(perUser ? B_USER_SETTINGS_DIRECTORY : B_COMMON_SETTINGS_DIRECTORY, &base, false) != B_OK)
			return;
		size_t prefixLength = strlen(kAppFolderPrefix);
		for (const std::string& entry : FolderEntries(base.Path())) {
			if (entry.compare(0, prefixLength, kAppFolderPrefix) == 0
				&& IsFolder(std::string(base.Path()) + "/" + entry))
				names->push_back(entry.substr(prefixLength));
		}
	});
	if (status != B_OK)
		return status;
	status = NextName(*cookie, name, size);
	UnlockPrefs();
	return status;
}

status_t DisposeApplicationCookie(PrefApp*, PrefNameCookie* cookie)
{
	return DisposeNameCookie(cookie);
}

status_t ListSets(PrefApp* app, bool perUser, PrefNameCookie** cookie, char* name, size_t size)
{
	status_t status = StartNameListing(app, cookie, name, size, [app, perUser](std::vector<std::string>* names) {
		std::string folder;
		if (AppSetsFolder(app->name, perUser, &folder) == B_OK)
			CollectSetFiles(folder, "", names);
	});
	if (status != B_OK)
		return status;
	status = NextName(*cookie, name, size);
	UnlockPrefs();
	return status;
}

status_t DisposeSetCookie(PrefApp*, PrefNameCookie* cookie)
{
	return DisposeNameCookie(cookie);
}

status_t ListData(PrefSet* set, PrefDataCookie** cookie, char* name, size_t size, type_code* type)
{
	if (set == nullptr || cookie == nullptr || name == nullptr || size == 0 || type == nullptr)
		return B_BAD_VALUE;
	if (LockPrefs() != B_OK)
		return PREF_LOCK_FAILED;
	status_t status = B_OK;
	if (!IsLiveHandle(kSetHandle, set))
		status = B_BAD_VALUE;
	else if (*cookie == nullptr) {
		PrefDataCookie* made = new (std::nothrow) PrefDataCookie;
		if (made == nullptr)
			status = B_NO_MEMORY;
		else {
			made->set = set;
			status = RegisterHandle(kDataCookieHandle, made);
			if (status == B_OK)
				*cookie = made;
			else
				delete made;
		}
	} else if (!IsLiveHandle(kDataCookieHandle, *cookie) || (*cookie)->set != set)
		status = B_BAD_VALUE;

	if (status == B_OK) {
		// Past the last item the message answers B_BAD_INDEX itself.
		const char* found = nullptr;
		type_code foundType = 0;
		status = set->message.GetInfo(B_ANY_TYPE, (*cookie)->next, &found, &foundType);
		if (status == B_OK) {
			CopyName(found, name, size);
			*type = foundType;
			(*cookie)->next++;
		}
	}
	UnlockPrefs();
	return status;
}

status_t DisposeDataCookie(PrefSet*, PrefDataCookie* cookie)
{
	if (cookie == nullptr)
		return B_ERROR;
	if (!IsLiveHandle(kDataCookieHandle, cookie))
		return B_BAD_VALUE;
	UnregisterHandle(kDataCookieHandle, cookie);
	delete cookie;
	return B_OK;
}

} // namespace prefs_private
