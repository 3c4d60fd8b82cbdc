#pragma once

// The PREF interface: named preference sets per application, each set one
// BMessage of named, typed items kept in one file under the settings folder.
//
// These 22 functions have C linkage and are a library interface: the program
// exports them, and a shared libprefs.so offers the same names. Each checks
// every argument it is given and answers with a status code (0 on success);
// none of them crashes on bad input, and no exception leaves them (running
// out of memory gives B_NO_MEMORY, or null where a pointer is returned). In the program every call first asks
// BindSharedPrefs (PrefBinding.h) whether a shared library serves it, and is
// handed on unchanged when one does.
//
// Handles are opaque: a PrefApp is one registered application name, a PrefSet
// one loaded set, a PrefTransaction the exclusive use of a set's file. They
// stay valid until the matching PREFShutdown / PREFDisposeSet /
// PREFEndTransaction (or PREFRemoveApp / PREFRemoveSet) succeeds.
//
// Threads: every function may be called from any thread. Listener callbacks
// run on the listener's own thread.

#include <sys/types.h>

#include "kit/support/SupportDefs.h"

class BMessage;

struct PrefApp;
struct PrefSet;
struct PrefTransaction;
struct PrefNameCookie; // a listing of applications or sets, owned by the caller
struct PrefDataCookie; // a listing of a set's items, owned by the caller

typedef void (*PrefListenFunc)(PrefSet* set, void* cookie);

// Result codes of the component, besides the platform's B_BAD_VALUE,
// B_NO_MEMORY, B_IO_ERROR and B_ERROR.
enum : status_t {
	PREF_NOT_FOUND = status_t(0xA0B00000), // not found, or the end of a listing
	PREF_PATH_TOO_LONG = status_t(0xA0B00001),
	PREF_LOCK_FAILED = status_t(0xA0B00002), // the component's lock was not obtained
	PREF_IN_USE = status_t(0xA0B00005),
};

extern "C" {

// The implementation's name; *major and *minor (each may be null) get its
// version numbers.
const char* PREFVersion(int32* major, int32* minor);

// Registers an application name (no "/" in it) and gives its handle; a name
// registered twice gives the same handle with one more use.
status_t PREFInit(const char* name, PrefApp** outApp);
status_t PREFShutdown(PrefApp* app);

// A set name is a relative path: it may hold "/" (sub-folders of the
// application's folder), but no empty, "." or ".." component.
status_t PREFLoadSet(PrefApp* app, const char* setName, bool perUser, PrefSet** outSet);
status_t PREFSaveSet(PrefSet* set);
status_t PREFReloadSet(PrefSet* set);
// Drops one use of the set; on success *set becomes null.
status_t PREFDisposeSet(PrefSet** set);
// Frees the set and deletes its file; PREF_IN_USE while others use it.
status_t PREFRemoveSet(PrefSet* set);
// Frees the application and every set of it, and deletes its folders.
status_t PREFRemoveApp(PrefApp* app);

// One item per name: PREFSetData replaces every item of that name.
status_t PREFSetData(PrefSet* set, const char* name, const void* data, ssize_t size, type_code type);
// *data points into the set and stays valid until the item is changed or the
// set is reloaded or freed. Any of the out pointers may be null.
status_t PREFGetData(PrefSet* set, const char* name, const void** data, ssize_t* size, type_code* type);
status_t PREFDelete(PrefSet* set, const char* name);
// The set's message, owned by the set; null for a null set or when the
// component's lock cannot be taken.
BMessage* PREFGetMessage(PrefSet* set);

// Listings: *cookie starts as null; each call copies the next name into
// `name` (at most size - 1 bytes, terminated). After the last name the
// application and set listings give PREF_NOT_FOUND, PREFListData B_BAD_INDEX.
status_t PREFListApplications(PrefApp* app, bool perUser, PrefNameCookie** cookie, char* name, size_t size);
status_t PREFDisposeApplicationCookie(PrefApp* app, PrefNameCookie* cookie);
status_t PREFListSets(PrefApp* app, bool perUser, PrefNameCookie** cookie, char* name, size_t size);
status_t PREFDisposeSetCookie(PrefApp* app, PrefNameCookie* cookie);
status_t PREFListData(PrefSet* set, PrefDataCookie** cookie, char* name, size_t size, type_code* type);
status_t PREFDisposeDataCookie(PrefSet* set, PrefDataCookie* cookie);

// Exclusive use of the set's file, against other processes and other threads.
status_t PREFBeginTransaction(PrefSet* set, PrefTransaction** outTransaction);
status_t PREFEndTransaction(PrefTransaction* transaction);

// Calls callback(set, cookie) on a thread of its own whenever the set's file
// is seen changed; replaces the set's previous listener.
status_t PREFListen(PrefSet* set, PrefListenFunc callback, void* cookie);

} // extern "C"
