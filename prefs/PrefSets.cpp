#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "prefs/PrefListener.h"
#include "prefs/PrefPaths.h"
#include "prefs/PrefRecords.h"
#include "prefs/PrefSetFile.h"
#include "prefs/PrefTransactions.h"
#include "prefs/PrefsOwn.h"

// Preference sets: registering applications, loading, saving and freeing sets
// and their data. See PrefRecords.h for the locks.

namespace prefs_private {

namespace {

// Holds prefsLock for a scope once Lock() succeeded.
class PrefsLockHolder {
public:
	PrefsLockHolder() = default;
	~PrefsLockHolder()
	{
		if (fHeld)
			UnlockPrefs();
	}
	PrefsLockHolder(const PrefsLockHolder&) = delete;
	PrefsLockHolder& operator=(const PrefsLockHolder&) = delete;

	status_t Lock()
	{
		status_t status = LockPrefs();
		fHeld = status == B_OK;
		return status;
	}
	void Adopt() { fHeld = true; } // the caller already holds it
	void Release()
	{
		if (fHeld)
			UnlockPrefs();
		fHeld = false;
	}
	// For the last application going away: the locks are deleted instead.
	void DeleteLocksInstead()
	{
		fHeld = false;
		DeleteLocks();
	}
	// Releases the lock, or deletes the locks once no application is left.
	void ReleaseOrDeleteWhenNoApps()
	{
		if (gApps == nullptr)
			DeleteLocksInstead();
		else
			Release();
	}

private:
	bool fHeld = false;
};

// Runs `work` on the set's file, opened and locked by a transaction that
// ends on every way out, an exception included.
template<typename Work>
status_t InTransaction(PrefSet* set, Work work)
{
	PrefTransaction* transaction = nullptr;
	status_t status = PREFBeginTransaction(set, &transaction);
	if (status != B_OK)
		return status;
	TransactionEnder ender(transaction);
	return work(transaction);
}

bool IsListedApp(const PrefApp* app)
{
	for (PrefApp* each = gApps; each != nullptr; each = each->next) {
		if (each == app)
			return true;
	}
	return false;
}

// With prefsLock held: a set that is live and belongs to a listed application.
bool IsListedSet(const PrefSet* set)
{
	return IsLiveHandle(kSetHandle, set) && IsListedApp(set->app);
}

// Takes prefsLock for `lock`; B_BAD_VALUE when `set` is not a live set of a
// listed application.
status_t LockListedSet(PrefsLockHolder& lock, const PrefSet* set)
{
	status_t status = lock.Lock();
	if (status != B_OK)
		return status;
	return IsListedSet(set) ? B_OK : B_BAD_VALUE;
}

size_t CountSets(const PrefApp* app)
{
	size_t count = 0;
	for (const PrefSet* set = app->sets; set != nullptr; set = set->next)
		count++;
	return count;
}

// Unlinks the set from its application and frees it, with prefsLock held.
// Its listener is handed back to be stopped once the lock is released; the
// caller reserves room for it beforehand, so that nothing here allocates.
void DestroySet(PrefSet* set, std::vector<PrefListener*>* listeners)
{
	if (PrefListener* listener = DetachListener(set))
		listeners->push_back(listener);
	for (PrefSet** link = &set->app->sets; *link != nullptr; link = &(*link)->next) {
		if (*link == set) {
			*link = set->next;
			break;
		}
	}
	CloseSetTransaction(set);
	UnregisterHandle(kSetHandle, set);
	delete set;
}

void DestroyApp(PrefApp* app, std::vector<PrefListener*>* listeners)
{
	while (app->sets != nullptr)
		DestroySet(app->sets, listeners);
	for (PrefApp** link = &gApps; *link != nullptr; link = &(*link)->next) {
		if (*link == app) {
			*link = app->next;
			break;
		}
	}
	UnregisterHandle(kAppHandle, app);
	delete app;
}

void StopListeners(const std::vector<PrefListener*>& listeners)
{
	for (PrefListener* listener : listeners)
		StopListener(listener);
}

} // namespace

const char* Version(int32* major, int32* minor)
{
	if (major != nullptr)
		*major = 123;
	if (minor != nullptr)
		*minor = 120;
	return "simple libprefs.so version 1.2.3";
}

status_t Init(const char* name, PrefApp** outApp)
{
	if (outApp == nullptr)
		return B_BAD_VALUE;
	*outApp = nullptr;
	if (name == nullptr || name[0] == '\0' || strchr(name, '/') != nullptr)
		return B_BAD_VALUE;
	gPollInterval = PollIntervalFromText(getenv("POLL_INTERVAL"), gPollInterval.load());

	status_t status = CreateOrLockPrefs();
	if (status != B_OK)
		return status;
	PrefsLockHolder lock;
	lock.Adopt();

	for (PrefApp* app = gApps; app != nullptr; app = app->next) {
		if (app->name == name) {
			app->useCount++;
			*outApp = app;
			return B_OK;
		}
	}
	PrefApp* app = new (std::nothrow) PrefApp;
	if (app == nullptr) {
		if (gApps == nullptr)
			lock.DeleteLocksInstead();
		return B_NO_MEMORY;
	}
	status = B_OK;
	try {
		app->name = name;
	} catch (const std::bad_alloc&) {
		status = B_NO_MEMORY;
	}
	if (status == B_OK)
		status = RegisterHandle(kAppHandle, app);
	if (status != B_OK) {
		delete app;
		if (gApps == nullptr)
			lock.DeleteLocksInstead();
		return status;
	}
	app->next = gApps;
	gApps = app;
	*outApp = app;
	return B_OK;
}

status_t Shutdown(PrefApp* app)
{
	PrefsLockHolder lock;
	status_t status = lock.Lock();
	if (status != B_OK)
		return status;
	if (!IsLiveHandle(kAppHandle, app) || !IsListedApp(app))
		return PREF_NOT_FOUND;
	std::vector<PrefListener*> listeners;
	listeners.reserve(CountSets(app));
	if (--app->useCount < 1)
		DestroyApp(app, &listeners);
	lock.ReleaseOrDeleteWhenNoApps();
	StopListeners(listeners);
	return B_OK;
}

status_t LoadSet(PrefApp* app, const char* setName, bool perUser, PrefSet** outSet)
{
	return LoadSet(app, setName, perUser, outSet, kReportDamage, nullptr);
}

status_t LoadSet(PrefApp* app, const char* setName, bool perUser, PrefSet** outSet, DamagePolicy policy,
	std::string* damagedCopy)
{
	if (outSet == nullptr)
		return B_BAD_VALUE;
	*outSet = nullptr;
	if (!IsValidSetName(setName))
		return B_BAD_VALUE;
	PrefsLockHolder lock;
	status_t status = lock.Lock();
	if (status != B_OK)
		return status;
	if (!IsLiveHandle(kAppHandle, app) || !IsListedApp(app))
		return B_BAD_VALUE;

	std::string path;
	status = SetFilePath(app->name, setName, perUser, &path);
	if (status != B_OK)
		return status;
	for (PrefSet* set = app->sets; set != nullptr; set = set->next) {
		if (set->path == path) {
			set->useCount++;
			*outSet = set;
			return B_OK;
		}
	}

	PrefSet* set = new (std::nothrow) PrefSet;
	if (set == nullptr)
		return B_NO_MEMORY;
	set->app = app;
	set->path.swap(path);
	status = RegisterHandle(kSetHandle, set);
	if (status != B_OK) {
		delete set;
		return status;
	}
	try {
		status = InTransaction(set, [set, policy, damagedCopy](PrefTransaction* transaction) {
			status_t read = ReadSetFile(transaction->fd, kLoadRead, &set->message);
			if (read == B_BAD_DATA && policy == kMoveDamageAside && damagedCopy != nullptr) {
				// Still under the transaction: nobody else replaces the file
				// between the read and the move.
				read = MoveDamagedSetFile(set->path, damagedCopy);
				set->message.MakeEmpty();
			}
			return read;
		});
	} catch (...) {
		UnregisterHandle(kSetHandle, set);
		delete set;
		throw;
	}
	if (status != B_OK) {
		UnregisterHandle(kSetHandle, set);
		delete set;
		return status;
	}
	set->next = app->sets;
	app->sets = set;
	*outSet = set;
	return B_OK;
}

namespace {

// Runs `work` on the set's file, opened and locked by a transaction, under
// the component's lock.
template<typename Work>
status_t InSetTransaction(PrefSet* set, Work work)
{
	PrefsLockHolder lock;
	status_t status = LockListedSet(lock, set);
	if (status != B_OK)
		return status;
	return InTransaction(set, work);
}

} // namespace

status_t SaveSet(PrefSet* set)
{
	return InSetTransaction(set, [set](PrefTransaction* transaction) {
		// A holder of the transaction is the only saver of this set.
		RemoveLeftSaveTemporaries(set->path);
		int lockedFd = -1;
		status_t status = WriteSetFile(set->path, set->message, &lockedFd);
		if (lockedFd >= 0)
			ReplaceTransactionFile(transaction, lockedFd);
		return status;
	});
}

status_t ReloadSet(PrefSet* set)
{
	return InSetTransaction(set, [set](PrefTransaction* transaction) {
		return ReadSetFile(transaction->fd, kReloadRead, &set->message);
	});
}

status_t DisposeSet(PrefSet** setPointer)
{
	if (setPointer == nullptr)
		return B_BAD_VALUE;
	PrefSet* set = *setPointer;
	PrefsLockHolder lock;
	status_t status = LockListedSet(lock, set);
	if (status != B_OK)
		return status;

	// The transaction waits for another process that is writing the file; the
	// set is released even when the file cannot be opened.
	std::vector<PrefListener*> listeners;
	listeners.reserve(1);
	PrefTransaction* transaction = nullptr;
	if (PREFBeginTransaction(set, &transaction) != B_OK)
		transaction = nullptr;
	if (set->useCount < 2)
		DestroySet(set, &listeners);
	else {
		set->useCount--;
		if (transaction != nullptr)
			PREFEndTransaction(transaction);
	}
	*setPointer = nullptr;
	lock.Release();
	StopListeners(listeners);
	return B_OK;
}

status_t RemoveSet(PrefSet* set)
{
	PrefsLockHolder lock;
	status_t status = LockListedSet(lock, set);
	if (status != B_OK)
		return status;
	if (set->useCount >= 2)
		return PREF_IN_USE;
	std::vector<PrefListener*> listeners;
	listeners.reserve(1);
	PrefTransaction* transaction = nullptr;
	status = PREFBeginTransaction(set, &transaction);
	if (status != B_OK)
		return status;
	// The file goes while it is still locked, so no other process is midway
	// through writing it.
	if (unlink(set->path.c_str()) != 0)
		status = status_for_errno(errno);
	DestroySet(set, &listeners);
	lock.Release();
	StopListeners(listeners);
	return status;
}

status_t RemoveApp(PrefApp* app)
{
	PrefsLockHolder lock;
	status_t status = lock.Lock();
	if (status != B_OK)
		return status;
	if (!IsLiveHandle(kAppHandle, app) || !IsListedApp(app))
		return PREF_NOT_FOUND;
	if (app->useCount > 1)
		return PREF_IN_USE;
	std::string name = app->name;
	std::vector<PrefListener*> listeners;
	listeners.reserve(CountSets(app));
	DestroyApp(app, &listeners);

	std::string folder;
	status = AppSetsFolder(name, true, &folder);
	if (status == B_OK)
		status = RemoveTree(folder);
	if (status == B_ENTRY_NOT_FOUND)
		status = B_OK;
	if (status == B_OK && AppSetsFolder(name, false, &folder) == B_OK) {
		status = RemoveTree(folder);
		if (status == B_ENTRY_NOT_FOUND)
			status = B_OK;
		// The common folder's parent, _LP_<app>, goes too when it is empty.
		rmdir(folder.substr(0, folder.rfind('/')).c_str());
	}

	lock.ReleaseOrDeleteWhenNoApps();
	StopListeners(listeners);
	return status;
}

status_t SetData(PrefSet* set, const char* name, const void* data, ssize_t size, type_code type)
{
	if (name == nullptr || size < 0 || (data == nullptr && size > 0))
		return B_BAD_VALUE;
	PrefsLockHolder lock;
	status_t status = LockListedSet(lock, set);
	if (status != B_OK)
		return status;
	// The change is made on a copy, so that an item the message refuses, or
	// one that there is no memory for, does not cost the one it was to
	// replace.
	try {
		BMessage changed(set->message);
		changed.RemoveName(name);
		status = changed.AddData(name, type, data, size, true);
		if (status == B_OK)
			set->message = changed;
	} catch (const std::bad_alloc&) {
		status = B_NO_MEMORY;
	} catch (const std::length_error&) {
		status = B_NO_MEMORY;
	}
	return status;
}

status_t GetData(PrefSet* set, const char* name, const void** data, ssize_t* size, type_code* type)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	PrefsLockHolder lock;
	status_t status = LockListedSet(lock, set);
	if (status != B_OK)
		return status;
	type_code found = 0;
	if (set->message.GetInfo(name, &found) != B_OK)
		return PREF_NOT_FOUND;
	const void* foundData = nullptr;
	ssize_t foundSize = 0;
	if (set->message.FindData(name, found, &foundData, &foundSize) != B_OK)
		return PREF_NOT_FOUND;
	if (data != nullptr)
		*data = foundData;
	if (size != nullptr)
		*size = foundSize;
	if (type != nullptr)
		*type = found;
	return B_OK;
}

status_t Delete(PrefSet* set, const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	PrefsLockHolder lock;
	status_t status = LockListedSet(lock, set);
	if (status != B_OK)
		return status;
	if (set->message.RemoveName(name) != B_OK)
		return PREF_NOT_FOUND;
	return B_OK;
}

BMessage* GetMessage(PrefSet* set)
{
	PrefsLockHolder lock;
	if (lock.Lock() != B_OK || !IsListedSet(set))
		return nullptr;
	return &set->message;
}

bigtime_t PollIntervalFromText(const char* text, bigtime_t current)
{
	if (text == nullptr)
		return current;
	char* end = nullptr;
	errno = 0;
	long long n = strtoll(text, &end, 10);
	if (end == text || errno == ERANGE || n <= 0)
		return current;
	if (n < 4000)
		return bigtime_t(n) * 1000000;
	if (n < 500000)
		return bigtime_t(n) * 1000;
	return bigtime_t(n);
}

} // namespace prefs_private
