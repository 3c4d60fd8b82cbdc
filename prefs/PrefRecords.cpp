#include "prefs/PrefRecords.h"

#include <mutex>
#include <new>
#include <unordered_set>

namespace prefs_private {

PrefApp* gApps = nullptr;
std::atomic<bigtime_t> gPollInterval{kDefaultPollInterval};

namespace {

std::atomic<sem_id> sPrefsSem{-1};
std::atomic<sem_id> sTransSem{-1};
// Serialises creating and deleting the two semaphores.
std::mutex sLifeMutex;

std::mutex sRegistryMutex;
std::unordered_set<const void*> sRegistry[5];

} // namespace

status_t LockPrefs()
{
	sem_id sem = sPrefsSem.load();
	if (sem < 0 || acquire_sem(sem) != B_OK)
		return PREF_LOCK_FAILED;
	return B_OK;
}

void UnlockPrefs()
{
	release_sem(sPrefsSem.load());
}

status_t LockTransactions()
{
	sem_id sem = sTransSem.load();
	if (sem < 0 || acquire_sem(sem) != B_OK)
		return PREF_LOCK_FAILED;
	return B_OK;
}

void UnlockTransactions()
{
	release_sem(sTransSem.load());
}

status_t CreateOrLockPrefs()
{
	for (;;) {
		sem_id sem;
		{
			std::lock_guard<std::mutex> guard(sLifeMutex);
			sem = sPrefsSem.load();
			if (sem < 0) {
				sem_id prefsSem = create_sem(0, "prefs sem");
				if (prefsSem < 0)
					return prefsSem;
				sem_id transSem = create_sem(1, "prefs trans sem");
				if (transSem < 0) {
					delete_sem(prefsSem);
					return transSem;
				}
				sTransSem = transSem;
				sPrefsSem = prefsSem;
				return B_OK;
			}
		}
		// The lock may be deleted while we wait for it (the last application
		// went away); then it is made anew.
		if (acquire_sem(sem) == B_OK)
			return B_OK;
	}
}

void DeleteLocks()
{
	std::lock_guard<std::mutex> guard(sLifeMutex);
	sem_id prefsSem = sPrefsSem.exchange(-1);
	sem_id transSem = sTransSem.exchange(-1);
	if (transSem >= 0)
		delete_sem(transSem);
	if (prefsSem >= 0)
		delete_sem(prefsSem);
}

status_t RegisterHandle(HandleKind kind, const void* handle)
{
	std::lock_guard<std::mutex> guard(sRegistryMutex);
	try {
		sRegistry[kind].insert(handle);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

void UnregisterHandle(HandleKind kind, const void* handle)
{
	std::lock_guard<std::mutex> guard(sRegistryMutex);
	sRegistry[kind].erase(handle);
}

bool IsLiveHandle(HandleKind kind, const void* handle)
{
	if (handle == nullptr)
		return false;
	std::lock_guard<std::mutex> guard(sRegistryMutex);
	return sRegistry[kind].count(handle) != 0;
}

status_t CopySetPath(const PrefSet* set, std::string* path)
{
	std::lock_guard<std::mutex> guard(sRegistryMutex);
	if (set == nullptr || sRegistry[kSetHandle].count(set) == 0)
		return B_BAD_VALUE;
	*path = set->path;
	return B_OK;
}

} // namespace prefs_private
