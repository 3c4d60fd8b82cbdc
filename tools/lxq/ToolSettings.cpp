#include "tools/lxq/ToolSettings.h"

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
