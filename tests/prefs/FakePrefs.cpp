// A stand-in shared libprefs.so for the binding tests: every function says
// on standard output that it was called and succeeds with made-up handles.
// Built once with all 22 functions and once without PREFListen; with
// FAKE_PREFS_REFUSE every call fails instead (B_ERROR, null handles), for a
// program that must never be called.

#include <cstdio>

#include "prefs/Prefs.h"

namespace {

#ifdef FAKE_PREFS_REFUSE
PrefApp* const kFakeApp = nullptr;
PrefSet* const kFakeSet = nullptr;
constexpr status_t kResult = B_ERROR;
#else
PrefApp* const kFakeApp = reinterpret_cast<PrefApp*>(0x1000);
PrefSet* const kFakeSet = reinterpret_cast<PrefSet*>(0x2000);
constexpr status_t kResult = B_OK;
#endif

status_t Called(const char* name)
{
	printf("fake %s\n", name);
	fflush(stdout);
	return kResult;
}

} // namespace

extern "C" {

const char* PREFVersion(int32*, int32*)
{
	Called("PREFVersion");
	return "fake";
}

status_t PREFInit(const char*, PrefApp** app)
{
	*app = kFakeApp;
	return Called("PREFInit");
}

status_t PREFShutdown(PrefApp*) { return Called("PREFShutdown"); }

status_t PREFLoadSet(PrefApp*, const char*, bool, PrefSet** set)
{
	*set = kFakeSet;
	return Called("PREFLoadSet");
}

status_t PREFSaveSet(PrefSet*) { return Called("PREFSaveSet"); }
status_t PREFReloadSet(PrefSet*) { return Called("PREFReloadSet"); }
status_t PREFDisposeSet(PrefSet**) { return Called("PREFDisposeSet"); }
status_t PREFRemoveSet(PrefSet*) { return Called("PREFRemoveSet"); }
status_t PREFRemoveApp(PrefApp*) { return Called("PREFRemoveApp"); }
status_t PREFSetData(PrefSet*, const char*, const void*, ssize_t, type_code) { return Called("PREFSetData"); }
status_t PREFGetData(PrefSet*, const char*, const void**, ssize_t*, type_code*) { return Called("PREFGetData"); }
status_t PREFDelete(PrefSet*, const char*) { return Called("PREFDelete"); }

BMessage* PREFGetMessage(PrefSet*)
{
	Called("PREFGetMessage");
	return nullptr;
}

status_t PREFListApplications(PrefApp*, bool, PrefNameCookie**, char*, size_t) { return Called("PREFListApplications"); }
status_t PREFDisposeApplicationCookie(PrefApp*, PrefNameCookie*) { return Called("PREFDisposeApplicationCookie"); }
status_t PREFListSets(PrefApp*, bool, PrefNameCookie**, char*, size_t) { return Called("PREFListSets"); }
status_t PREFDisposeSetCookie(PrefApp*, PrefNameCookie*) { return Called("PREFDisposeSetCookie"); }
status_t PREFListData(PrefSet*, PrefDataCookie**, char*, size_t, type_code*) { return Called("PREFListData"); }
status_t PREFDisposeDataCookie(PrefSet*, PrefDataCookie*) { return Called("PREFDisposeDataCookie"); }
status_t PREFBeginTransaction(PrefSet*, PrefTransaction** transaction)
{
	*transaction = nullptr;
	return Called("PREFBeginTransaction");
}
status_t PREFEndTransaction(PrefTransaction*) { return Called("PREFEndTransaction"); }

#ifndef FAKE_PREFS_WITHOUT_LISTEN
status_t PREFListen(PrefSet*, PrefListenFunc, void*) { return Called("PREFListen"); }
#endif

} // extern "C"
