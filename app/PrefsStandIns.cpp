// STAND-IN for the preferences component (prefs/): the calls the
// application makes succeed with placeholder handles, hold no data and store
// nothing. Delete this file and link the prefs library when it joins the
// build.

#include <cstring>

#include "prefs/Prefs.h"

namespace {

char sApp;
char sSet;

} // namespace

extern "C" {

status_t PREFInit(const char* name, PrefApp** outApp)
{
	if (outApp == nullptr)
		return B_BAD_VALUE;
	*outApp = nullptr;
	if (name == nullptr || strchr(name, '/') != nullptr)
		return B_BAD_VALUE;
	*outApp = reinterpret_cast<PrefApp*>(&sApp);
	return B_OK;
}

status_t PREFShutdown(PrefApp* app)
{
	return app != nullptr ? B_OK : B_BAD_VALUE;
}

status_t PREFLoadSet(PrefApp* app, const char* setName, bool, PrefSet** outSet)
{
	if (outSet == nullptr)
		return B_BAD_VALUE;
	*outSet = nullptr;
	if (app == nullptr || setName == nullptr)
		return B_BAD_VALUE;
	*outSet = reinterpret_cast<PrefSet*>(&sSet);
	return B_OK;
}

status_t PREFSaveSet(PrefSet* set)
{
	return set != nullptr ? B_OK : B_BAD_VALUE;
}

status_t PREFDisposeSet(PrefSet** set)
{
	if (set == nullptr || *set == nullptr)
		return B_BAD_VALUE;
	*set = nullptr;
	return B_OK;
}

status_t PREFSetData(PrefSet* set, const char* name, const void*, ssize_t, type_code)
{
	return set != nullptr && name != nullptr ? B_OK : B_BAD_VALUE;
}

status_t PREFGetData(PrefSet*, const char*, const void** data, ssize_t* size, type_code* type)
{
	if (data != nullptr)
		*data = nullptr;
	if (size != nullptr)
		*size = 0;
	if (type != nullptr)
		*type = 0;
	return PREF_NOT_FOUND;
}

} // extern "C"
