#pragma once

// Binding a shared libprefs.so. The first PREF call of the process decides,
// once, whether such a library serves every call: "libprefs.so" is loaded by
// name, else from each folder of "LIBRARY_PATH" in turn ("%A/" at the start
// of a folder is the program's own folder). The library must offer all 22
// names; the first missing one is written on standard output and the
// program's own implementation serves the process from then on.
//
// The shared library built from these sources is the store itself: in it
// BindSharedPrefs never binds anything.
//
// Every function here may be called from any thread.

#include <cstddef>

#include "kit/support/SupportDefs.h"

// The 22 functions, in the order in which they are bound.
enum PrefFunction {
	kPREFVersion,
	kPREFInit,
	kPREFShutdown,
	kPREFLoadSet,
	kPREFSaveSet,
	kPREFReloadSet,
	kPREFDisposeSet,
	kPREFSetData,
	kPREFDelete,
	kPREFGetData,
	kPREFGetMessage,
	kPREFListApplications,
	kPREFDisposeApplicationCookie,
	kPREFListSets,
	kPREFDisposeSetCookie,
	kPREFBeginTransaction,
	kPREFEndTransaction,
	kPREFListen,
	kPREFListData,
	kPREFDisposeDataCookie,
	kPREFRemoveApp,
	kPREFRemoveSet,
	kPrefFunctionCount
};

extern const char* const kPrefFunctionNames[kPrefFunctionCount];

// 0 when a shared library is bound; otherwise the reason none is (the same
// value on every later call).
status_t BindSharedPrefs();

// The bound library's function; only meaningful after BindSharedPrefs gave 0.
void* SharedPrefsFunction(PrefFunction function);

// The folder of the running program's executable, with a trailing slash,
// cut to size - 1 bytes and terminated. B_BAD_VALUE for a null buffer or a
// size of 0.
status_t AppDirectory(char* buffer, size_t size);
