#include "tools/lxq/ToolSettings.h"

#include <cstring>
#include <sys/stat.h>

#include "checking/OptionFlags.h"
#include "kit/app/Message.h"
#include "prefs/StoredSet.h"

namespace {

bool StoredOption(void* cookie, const char* key, uint8* value)
{
	const void* data = nullptr;
	ssize_t size = 0;
	if (static_cast<const BMessage*>(cookie)->FindData(key, B_ANY_TYPE, &data, &size) != B_OK
		|| data == nullptr || size < 1)
		return false;
	*value = *static_cast<const uint8*>(data);
	return true;
}

} // namespace

void LoadToolOptions()
{
	BMessage stored;
	if (ReadStoredSet(kOptionsOwner, kOptionsSetName, &stored) != B_OK)
		stored.MakeEmpty();
	LoadOptions(StoredOption, &stored, &options);
}

std::string ToolConfiguredDictionary()
{
	BMessage stored;
	const void* data = nullptr;
	ssize_t size = 0;
	if (ReadStoredSet(kOptionsOwner, kOptionsSetName, &stored) != B_OK
		|| stored.FindData("dictname", B_ANY_TYPE, &data, &size) != B_OK || data == nullptr || size <= 0)
		return std::string();
	// Up to the first 0, never past the item's end.
	const char* text = static_cast<const char*>(data);
	std::string path(text, strnlen(text, size_t(size)));
	struct stat info;
	if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
		return std::string();
	return path;
}
