// A program like lexiquette for the binding tests: it carries the prefs
// library and exports the PREF names, runs every PREF call through its own
// exported functions and says whether its own implementation served them.
// Which shared library (if any) gets bound depends on LIBRARY_PATH.

#include <cstdio>

#include "prefs/PrefRecords.h"
#include "prefs/Prefs.h"
#include "tests/prefs/PrefsScenario.h"

int main()
{
	PrefsFunctions functions = {PREFVersion, PREFInit, PREFShutdown, PREFLoadSet, PREFSaveSet, PREFReloadSet,
		PREFDisposeSet, PREFSetData, PREFDelete, PREFGetData, PREFGetMessage, PREFListApplications,
		PREFDisposeApplicationCookie, PREFListSets, PREFDisposeSetCookie, PREFBeginTransaction, PREFEndTransaction,
		PREFListen, PREFListData, PREFDisposeDataCookie, PREFRemoveApp, PREFRemoveSet};
	int failures = RunPrefsScenario(functions);

	PrefApp* app = nullptr;
	PREFInit("x-test.probe", &app);
	printf("own apps %d\n", prefs_private::gApps != nullptr ? 1 : 0);
	PREFShutdown(app);
	return failures == 0 ? 0 : 1;
}
