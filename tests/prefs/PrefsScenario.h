#pragma once

// One pass over all 22 PREF functions, through a table of function pointers,
// printing "call <name> <status>" for each. The binding probe runs it over
// the program's own exported functions, the interposition probe over a
// loaded libprefs.so. Returns the number of calls that did not give B_OK.

#include "prefs/Prefs.h"

struct PrefsFunctions {
	decltype(&PREFVersion) version;
	decltype(&PREFInit) init;
	decltype(&PREFShutdown) shutdown;
	decltype(&PREFLoadSet) loadSet;
	decltype(&PREFSaveSet) saveSet;
	decltype(&PREFReloadSet) reloadSet;
	decltype(&PREFDisposeSet) disposeSet;
	decltype(&PREFSetData) setData;
	decltype(&PREFDelete) deleteData;
	decltype(&PREFGetData) getData;
	decltype(&PREFGetMessage) getMessage;
	decltype(&PREFListApplications) listApplications;
	decltype(&PREFDisposeApplicationCookie) disposeApplicationCookie;
	decltype(&PREFListSets) listSets;
	decltype(&PREFDisposeSetCookie) disposeSetCookie;
	decltype(&PREFBeginTransaction) beginTransaction;
	decltype(&PREFEndTransaction) endTransaction;
	decltype(&PREFListen) listen;
	decltype(&PREFListData) listData;
	decltype(&PREFDisposeDataCookie) disposeDataCookie;
	decltype(&PREFRemoveApp) removeApp;
	decltype(&PREFRemoveSet) removeSet;
};

int RunPrefsScenario(const PrefsFunctions& functions);
