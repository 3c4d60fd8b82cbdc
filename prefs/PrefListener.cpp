#include "prefs/PrefListener.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>

#include "kit/kernel/OS.h"
#include "prefs/PrefRecords.h"
#include "prefs/PrefTransactions.h"
#include "prefs/PrefsOwn.h"

struct PrefListener {
	PrefSet* set = nullptr;
	std::string path;
	PrefListenFunc callback = nullptr;
	void* cookie = nullptr;
	// The modification time last seen; taken by PREFListen before the thread
	// starts, so that every change after PREFListen returns is noticed.
	struct timespec seen = {};
	bool seenValid = false;
	sem_id sem = -1;
	thread_id thread = -1;
	std::atomic<bool> listening{false};
	// Set when the listener was stopped from its own callback: the thread
	// then frees the record itself.
	std::atomic<bool> freeOnExit{false};
};

namespace prefs_private {

namespace {

// Counts the listeners' looks for CountListenPolls and WaitForListenPolls.
// sPollsLock guards sPolls and is a leaf: nothing else is taken under it.
std::mutex sPollsLock;
std::condition_variable sPolled;
uint64_t sPolls = 0;

void NotePoll()
{
	std::lock_guard<std::mutex> guard(sPollsLock);
	sPolls++;
	sPolled.notify_all();
}

bool ModificationTime(const std::string& path, struct timespec* time)
{
	struct stat st;
	if (stat(path.c_str(), &st) != 0)
		return false;
	*time = st.st_mtim;
	return true;
}

bool SameTime(const struct timespec& a, const struct timespec& b)
{
	return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

status_t ListenLoop(PrefListener* listener)
{
	struct timespec seen = listener->seen;
	if (listener->callback == nullptr || !listener->seenValid)
		return B_OK;
	while (listener->listening) {
		status_t status = acquire_sem_etc(listener->sem, 1, B_RELATIVE_TIMEOUT, gPollInterval.load());
		if (status != B_TIMED_OUT || !listener->listening)
			break;
		struct timespec now;
		if (!ModificationTime(listener->path, &now))
			break;
		if (SameTime(now, seen)) {
			NotePoll();
			continue;
		}
		listener->callback(listener->set, listener->cookie);
		if (!ModificationTime(listener->path, &seen))
			break;
		NotePoll();
	}
	return B_OK;
}

int32 ListenThread(void* data)
{
	PrefListener* listener = static_cast<PrefListener*>(data);
	ListenLoop(listener);
	if (listener->freeOnExit) {
		delete_sem(listener->sem);
		delete listener;
	}
	return 0;
}

} // namespace

uint64_t CountListenPolls()
{
	std::lock_guard<std::mutex> guard(sPollsLock);
	return sPolls;
}

bool WaitForListenPolls(uint64_t count, bigtime_t timeout)
{
	std::unique_lock<std::mutex> guard(sPollsLock);
	return sPolled.wait_for(guard, std::chrono::microseconds(std::max<bigtime_t>(timeout, 0)),
		[&] { return sPolls >= count; });
}

PrefListener* DetachListener(PrefSet* set)
{
	PrefListener* listener = set->listener;
	set->listener = nullptr;
	return listener;
}

void StopListener(PrefListener* listener)
{
	if (listener == nullptr)
		return;
	listener->listening = false;
	if (listener->thread == find_thread(nullptr)) {
		listener->freeOnExit = true;
		release_sem(listener->sem);
		return;
	}
	release_sem(listener->sem);
	wait_for_thread(listener->thread, nullptr);
	delete_sem(listener->sem);
	delete listener;
}

namespace {

// Listen with prefsLock held; the listener it replaces is handed back in
// *previous, to be stopped once the lock is released.
status_t ListenLocked(PrefSet* set, PrefListenFunc callback, void* cookie, PrefListener** previous)
{
	auto listener = std::make_unique<PrefListener>();
	if (CopySetPath(set, &listener->path) != B_OK)
		return B_BAD_VALUE;

	// The file exists (the transaction makes it) before the thread first
	// looks at it.
	PrefTransaction* transaction = nullptr;
	status_t status = PREFBeginTransaction(set, &transaction);
	if (status != B_OK)
		return status;
	TransactionEnder ender(transaction);
	listener->set = set;
	listener->callback = callback;
	listener->cookie = cookie;
	listener->sem = create_sem(0, "prefs listen sem");
	if (listener->sem < 0)
		return listener->sem;
	try {
		listener->thread = spawn_thread(ListenThread, "pref listen func", B_LOW_PRIORITY, listener.get());
	} catch (const std::bad_alloc&) {
		listener->thread = B_NO_MEMORY;
	}
	if (listener->thread < 0) {
		delete_sem(listener->sem);
		return listener->thread;
	}
	listener->seenValid = ModificationTime(listener->path, &listener->seen);
	listener->listening = true;
	*previous = DetachListener(set);
	set->listener = listener.get();
	resume_thread(listener.release()->thread);
	return B_OK;
}

} // namespace

status_t Listen(PrefSet* set, PrefListenFunc callback, void* cookie)
{
	if (set == nullptr || callback == nullptr)
		return B_BAD_VALUE;
	if (LockPrefs() != B_OK)
		return PREF_LOCK_FAILED;
	PrefListener* previous = nullptr;
	status_t status;
	try {
		status = ListenLocked(set, callback, cookie, &previous);
	} catch (const std::bad_alloc&) {
		status = B_NO_MEMORY;
	}
	UnlockPrefs();
	StopListener(previous);
	return status;
}

} // namespace prefs_private
