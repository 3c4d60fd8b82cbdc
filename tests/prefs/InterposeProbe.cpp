// A program that defines every PREF name itself (FakePrefs.cpp: each says
// "fake <name>" when called) and exports them, then loads the libprefs.so
// named by its argument and runs every PREF call through the library's own
// functions. A library whose calls to its own functions reached the
// program's copies would make "fake" lines appear.

#include <cstdio>
#include <cstring>

#include "kit/kernel/image.h"
#include "tests/prefs/PrefsScenario.h"

namespace {

// The names in the order of PrefsFunctions.
const char* const kNames[] = {"PREFVersion", "PREFInit", "PREFShutdown", "PREFLoadSet", "PREFSaveSet",
	"PREFReloadSet", "PREFDisposeSet", "PREFSetData", "PREFDelete", "PREFGetData", "PREFGetMessage",
	"PREFListApplications", "PREFDisposeApplicationCookie", "PREFListSets", "PREFDisposeSetCookie",
	"PREFBeginTransaction", "PREFEndTransaction", "PREFListen", "PREFListData", "PREFDisposeDataCookie",
	"PREFRemoveApp", "PREFRemoveSet"};
constexpr int kCount = sizeof(kNames) / sizeof(kNames[0]);

} // namespace

int main(int argc, char** argv)
{
	if (argc != 2)
		return 2;
	image_id image = load_add_on(argv[1]);
	if (image < 0) {
		printf("cannot load %s\n", argv[1]);
		return 2;
	}
	void* symbols[kCount];
	for (int i = 0; i < kCount; i++) {
		if (get_image_symbol(image, kNames[i], B_SYMBOL_TYPE_TEXT, &symbols[i]) != B_OK) {
			printf("missing %s\n", kNames[i]);
			return 2;
		}
	}
	// PrefsFunctions holds one pointer per name, in the order of kNames.
	static_assert(sizeof(PrefsFunctions) == sizeof(symbols));
	PrefsFunctions f;
	memcpy(&f, symbols, sizeof(f));
	return RunPrefsScenario(f) == 0 ? 0 : 1;
}
