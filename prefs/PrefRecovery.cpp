#include "prefs/PrefRecovery.h"

#include <new>

#include "prefs/PrefBinding.h"
#include "prefs/PrefsOwn.h"

status_t LoadSetMovingDamageAside(PrefApp* app, const char* setName, bool perUser, PrefSet** outSet,
	std::string* damagedCopy)
{
	if (damagedCopy == nullptr)
		return B_BAD_VALUE;
	damagedCopy->clear();
	if (BindSharedPrefs() == B_OK)
		return PREFLoadSet(app, setName, perUser, outSet);
	try {
		return prefs_private::LoadSet(app, setName, perUser, outSet, prefs_private::kMoveDamageAside, damagedCopy);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	} catch (...) {
		return B_ERROR;
	}
}
