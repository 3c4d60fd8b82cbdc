#include "tests/prefs/PrefsScenario.h"

#include <cstdio>

namespace {

int sFailures = 0;

status_t Report(const char* name, status_t status)
{
	printf("call %s %d\n", name, int(status));
	fflush(stdout);
	if (status != B_OK)
		sFailures++;
	return status;
}

void Changed(PrefSet*, void*) {}

} // namespace

int RunPrefsScenario(const PrefsFunctions& f)
{
	sFailures = 0;
	int32 major = 0, minor = 0;
	Report("PREFVersion", f.version(&major, &minor) != nullptr ? B_OK : B_ERROR);
	PrefApp* app = nullptr;
	Report("PREFInit", f.init("x-test.scenario", &app));
	PrefSet* set = nullptr;
	Report("PREFLoadSet", f.loadSet(app, "scenario", true, &set));
	uint8 on = 1;
	Report("PREFSetData", f.setData(set, "flag", &on, 1, B_BOOL_TYPE));
	const void* data = nullptr;
	ssize_t size = 0;
	type_code type = 0;
	Report("PREFGetData", f.getData(set, "flag", &data, &size, &type));
	f.getMessage(set);
	Report("PREFGetMessage", B_OK);
	Report("PREFSaveSet", f.saveSet(set));
	Report("PREFReloadSet", f.reloadSet(set));
	PrefTransaction* transaction = nullptr;
	Report("PREFBeginTransaction", f.beginTransaction(set, &transaction));
	Report("PREFEndTransaction", f.endTransaction(transaction));
	Report("PREFListen", f.listen(set, Changed, nullptr));

	char name[256];
	PrefDataCookie* dataCookie = nullptr;
	Report("PREFListData", f.listData(set, &dataCookie, name, sizeof(name), &type));
	Report("PREFDisposeDataCookie", f.disposeDataCookie(set, dataCookie));
	PrefNameCookie* cookie = nullptr;
	Report("PREFListSets", f.listSets(app, true, &cookie, name, sizeof(name)));
	Report("PREFDisposeSetCookie", f.disposeSetCookie(app, cookie));
	cookie = nullptr;
	Report("PREFListApplications", f.listApplications(app, true, &cookie, name, sizeof(name)));
	Report("PREFDisposeApplicationCookie", f.disposeApplicationCookie(app, cookie));

	Report("PREFDelete", f.deleteData(set, "flag"));
	PrefSet* again = nullptr;
	f.loadSet(app, "scenario", true, &again);
	Report("PREFDisposeSet", f.disposeSet(&again));
	Report("PREFRemoveSet", f.removeSet(set));
	PrefApp* second = nullptr;
	f.init("x-test.scenario", &second);
	Report("PREFShutdown", f.shutdown(second));
	Report("PREFRemoveApp", f.removeApp(app));
	return sFailures;
}
