#pragma once

// The records behind the PREF handles and the component's process-wide state.
//
// Locks: prefsLock ("prefs sem") guards the list of applications, every
// application's list of sets and every set's message; transLock ("prefs trans
// sem") guards the transaction records. Both are semaphores that exist from
// the first PREFInit to the moment the last application goes away. Between
// processes a set is guarded by its file's node lock, held by a transaction
// (PrefTransactions.h); saves replace the file by a rename and keep it locked
// throughout.
//
// Lock order, outermost first:
//   1. prefsLock
//   2. a set file's node lock (a transaction), taken and waited for only
//      with prefsLock held
//   3. transLock, held only for moments: nothing is waited for under it
// The registry's and the semaphores' own mutexes (PrefRecords.cpp) come
// last and are never held while anything else is taken. The one break of
// the order is a caller's own PREFBeginTransaction, which holds a node lock
// without prefsLock: should another thread meanwhile wait for that file
// under prefsLock (saving, reloading or freeing the set), the holder's next
// PREF call other than PREFEndTransaction waits for ever.
//
// Handles that callers give back are looked up in a registry of live records
// before they are used, so a stale or made-up handle is refused with
// B_BAD_VALUE instead of being followed.

#include <atomic>
#include <string>

#include "kit/app/Message.h"
#include "kit/kernel/OS.h"
#include "prefs/Prefs.h"

struct PrefListener;

struct PrefApp {
	PrefApp* next = nullptr;
	int32 useCount = 1;
	std::string name;
	PrefSet* sets = nullptr; // head of this application's open sets
};

struct PrefSet {
	PrefSet* next = nullptr; // next set of the same application
	int32 useCount = 1;
	PrefApp* app = nullptr;
	std::string path; // the set's file
	BMessage message;
	PrefTransaction* transaction = nullptr; // guarded by transLock
	PrefListener* listener = nullptr; // the running listener, or null
};

struct PrefTransaction {
	int fd = -1; // the set's file, open for reading and writing, node-locked
	// Begins by the owning thread while the transaction is open count up
	// (a save inside a caller's transaction uses it); each end counts down.
	int32 useCount = 1;
	thread_id owner = -1;
	PrefSet* set = nullptr;
};

namespace prefs_private {

// The first application of the list; guarded by prefsLock.
extern PrefApp* gApps;

// Microseconds between two looks of a listener at its file.
extern std::atomic<bigtime_t> gPollInterval;
constexpr bigtime_t kDefaultPollInterval = 9000000;

// Takes prefsLock: B_OK, or PREF_LOCK_FAILED when it does not exist (no
// application is registered) or cannot be taken.
status_t LockPrefs();
void UnlockPrefs();
status_t LockTransactions();
void UnlockTransactions();

// Creates both locks, prefsLock held by the caller, unless they exist; then
// takes prefsLock. For PREFInit.
status_t CreateOrLockPrefs();
// Deletes both locks; prefsLock must be held by the caller (who then no
// longer holds anything). For the last application going away.
void DeleteLocks();

// The registry of live handles. Each handle kind is checked separately.
enum HandleKind { kAppHandle, kSetHandle, kTransactionHandle, kNameCookieHandle, kDataCookieHandle };
// B_OK, or B_NO_MEMORY when the registry cannot grow (nothing is registered).
status_t RegisterHandle(HandleKind kind, const void* handle);
void UnregisterHandle(HandleKind kind, const void* handle);
bool IsLiveHandle(HandleKind kind, const void* handle);

// The set's path, copied while the set is known to be live; B_BAD_VALUE for a
// handle that is not a live set.
status_t CopySetPath(const PrefSet* set, std::string* path);

} // namespace prefs_private
