#include "kit/kernel/OS.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <unistd.h>

// Every spawned thread has a record in a table keyed by its thread id. The
// table and every record's fields are guarded by sThreadLock. A record stays
// after its thread ended until someone waits for it, so the exit value is not
// lost; records nobody waits for are dropped oldest first beyond
// kKeptExitedThreads. A thread that ends while nobody waits for it detaches
// itself, so it leaves no stack behind; one that ends while wait_for_thread
// is waiting stays joinable, and the waiter joins it, so that the wait
// returns only once the thread is wholly gone (a program that exits right
// after the wait never ends with one of its threads half torn down).

namespace {

enum class RunState { Suspended, Running, Exited };

struct ThreadRecord {
	thread_id id = -1;
	pthread_t handle{};
	std::string name;
	int32 priority = B_NORMAL_PRIORITY;
	thread_func func = nullptr;
	void* data = nullptr;
	RunState state = RunState::Suspended;
	status_t exitValue = B_OK;
	int32 waiters = 0; // threads in wait_for_thread for this one
	bool joinable = true; // neither detached nor joined yet
	std::condition_variable changed;
};

constexpr size_t kKeptExitedThreads = 1024;

std::mutex sThreadLock;
std::map<thread_id, std::shared_ptr<ThreadRecord>> sThreads;
std::deque<thread_id> sExitedOrder;

thread_local ThreadRecord* tCurrentRecord = nullptr;

std::string CutName(const char* name)
{
	std::string result(name != nullptr ? name : "unnamed thread");
	if (result.size() >= B_OS_NAME_LENGTH)
		result.resize(B_OS_NAME_LENGTH - 1);
	return result;
}

// Shows the name to debuggers and /proc (which keep at most 15 bytes).
// Called with sThreadLock held, while the thread has not passed its
// ExitGuard, so the handle is that of a living thread.
void SetSystemName(const ThreadRecord& record)
{
	pthread_setname_np(record.handle, record.name.substr(0, 15).c_str());
}

std::shared_ptr<ThreadRecord> FindRecord(thread_id id)
{
	auto it = sThreads.find(id);
	return it != sThreads.end() ? it->second : nullptr;
}

// Called with sThreadLock held.
void ForgetOldExitedThreads()
{
	while (sExitedOrder.size() > kKeptExitedThreads) {
		thread_id old = sExitedOrder.front();
		sExitedOrder.pop_front();
		auto it = sThreads.find(old);
		if (it != sThreads.end() && it->second->state == RunState::Exited)
			sThreads.erase(it);
	}
}

// Marks the record ended when the thread function returns or the thread
// leaves through exit_thread (pthread_exit unwinds through this guard).
class ExitGuard {
public:
	explicit ExitGuard(std::shared_ptr<ThreadRecord> record)
		: fRecord(std::move(record))
	{
	}

	~ExitGuard()
	{
		std::lock_guard<std::mutex> guard(sThreadLock);
		if (fRecord->waiters == 0) {
			fRecord->joinable = false;
			pthread_detach(pthread_self());
		}
		fRecord->state = RunState::Exited;
		sExitedOrder.push_back(fRecord->id);
		ForgetOldExitedThreads();
		fRecord->changed.notify_all();
		tCurrentRecord = nullptr;
	}

	ExitGuard(const ExitGuard&) = delete;
	ExitGuard& operator=(const ExitGuard&) = delete;

private:
	std::shared_ptr<ThreadRecord> fRecord;
};

struct StartBlock {
	std::shared_ptr<ThreadRecord> record;
	bool registered = false;
	std::condition_variable registeredChanged;
};

void* ThreadEntry(void* argument)
{
	auto* start = static_cast<StartBlock*>(argument);
	std::shared_ptr<ThreadRecord> record = start->record;
	{
		std::lock_guard<std::mutex> guard(sThreadLock);
		record->id = thread_id(gettid());
		record->handle = pthread_self();
		SetSystemName(*record);
		// A stale record under a reused id belongs to a thread that ended
		// and was never waited for.
		sThreads[record->id] = record;
		start->registered = true;
		start->registeredChanged.notify_all();
		// start belongs to spawn_thread and may be gone from here on.
	}
	tCurrentRecord = record.get();

	ExitGuard exitGuard(record);
	{
		std::unique_lock<std::mutex> guard(sThreadLock);
		record->changed.wait(guard, [&] { return record->state != RunState::Suspended; });
	}
	status_t result = record->func(record->data);
	{
		std::lock_guard<std::mutex> guard(sThreadLock);
		record->exitValue = result;
	}
	return nullptr;
}

// Threads not made by spawn_thread are looked up in /proc.
bool ReadSystemThreadName(thread_id id, std::string& name)
{
	char path[64];
	snprintf(path, sizeof(path), "/proc/self/task/%d/comm", int(id));
	FILE* file = fopen(path, "r");
	if (file == nullptr)
		return false;
	char buffer[B_OS_NAME_LENGTH] = {};
	bool ok = fgets(buffer, sizeof(buffer), file) != nullptr;
	fclose(file);
	if (!ok)
		return false;
	name = buffer;
	if (!name.empty() && name.back() == '\n')
		name.pop_back();
	return true;
}

} // namespace

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data)
{
	if (func == nullptr)
		return B_BAD_VALUE;

	auto record = std::make_shared<ThreadRecord>();
	record->name = CutName(name);
	record->priority = priority;
	record->func = func;
	record->data = data;

	StartBlock start;
	start.record = record;

	pthread_attr_t attributes;
	if (pthread_attr_init(&attributes) != 0)
		return B_NO_MORE_THREADS;
	pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);
	pthread_t handle;
	int error = pthread_create(&handle, &attributes, ThreadEntry, &start);
	pthread_attr_destroy(&attributes);
	if (error != 0)
		return error == ENOMEM ? B_NO_MEMORY : B_NO_MORE_THREADS;

	std::unique_lock<std::mutex> guard(sThreadLock);
	start.registeredChanged.wait(guard, [&] { return start.registered; });
	return record->id;
}

status_t resume_thread(thread_id thread)
{
	std::lock_guard<std::mutex> guard(sThreadLock);
	std::shared_ptr<ThreadRecord> record = FindRecord(thread);
	if (record == nullptr || record->state == RunState::Exited)
		return B_BAD_THREAD_ID;
	if (record->state != RunState::Suspended)
		return B_BAD_THREAD_STATE;
	record->state = RunState::Running;
	record->changed.notify_all();
	return B_OK;
}

status_t wait_for_thread(thread_id thread, status_t* exitValue)
{
	if (thread == thread_id(gettid()))
		return B_NOT_ALLOWED;
	std::unique_lock<std::mutex> guard(sThreadLock);
	std::shared_ptr<ThreadRecord> record = FindRecord(thread);
	if (record == nullptr)
		return B_BAD_THREAD_ID;
	if (record->state == RunState::Suspended) {
		record->state = RunState::Running;
		record->changed.notify_all();
	}
	record->waiters++;
	record->changed.wait(guard, [&] { return record->state == RunState::Exited; });
	record->waiters--;
	if (exitValue != nullptr)
		*exitValue = record->exitValue;
	auto it = sThreads.find(thread);
	if (it != sThreads.end() && it->second == record)
		sThreads.erase(it);
	// The first waiter joins a thread that ended while it was waited for.
	bool join = record->joinable;
	record->joinable = false;
	guard.unlock();
	if (join)
		pthread_join(record->handle, nullptr);
	return B_OK;
}

void exit_thread(status_t exitValue)
{
	if (tCurrentRecord != nullptr) {
		std::lock_guard<std::mutex> guard(sThreadLock);
		tCurrentRecord->exitValue = exitValue;
	}
	pthread_exit(nullptr);
}

thread_id find_thread(const char* name)
{
	if (name == nullptr)
		return thread_id(gettid());
	std::lock_guard<std::mutex> guard(sThreadLock);
	for (const auto& [id, record] : sThreads) {
		if (record->state != RunState::Exited && record->name == name)
			return id;
	}
	return B_NAME_NOT_FOUND;
}

status_t _get_thread_info(thread_id thread, thread_info* info, size_t size)
{
	if (info == nullptr || size != sizeof(thread_info))
		return B_BAD_VALUE;
	std::string name;
	int32 priority = B_NORMAL_PRIORITY;
	thread_state state = B_THREAD_RUNNING;
	{
		std::lock_guard<std::mutex> guard(sThreadLock);
		std::shared_ptr<ThreadRecord> record = FindRecord(thread);
		if (record != nullptr) {
			if (record->state == RunState::Exited)
				return B_BAD_THREAD_ID;
			name = record->name;
			priority = record->priority;
			if (record->state == RunState::Suspended)
				state = B_THREAD_SUSPENDED;
		}
	}
	if (name.empty() && (thread <= 0 || !ReadSystemThreadName(thread, name)))
		return B_BAD_THREAD_ID;

	memset(info, 0, sizeof(*info));
	info->thread = thread;
	info->team = team_id(getpid());
	strncpy(info->name, name.c_str(), sizeof(info->name) - 1);
	info->state = state;
	info->priority = priority;
	return B_OK;
}

status_t rename_thread(thread_id thread, const char* newName)
{
	if (newName == nullptr)
		return B_BAD_VALUE;
	std::string name = CutName(newName);
	{
		std::lock_guard<std::mutex> guard(sThreadLock);
		std::shared_ptr<ThreadRecord> record = FindRecord(thread);
		if (record == nullptr || record->state == RunState::Exited)
			return B_BAD_THREAD_ID;
		record->name = name;
		SetSystemName(*record);
	}
	return B_OK;
}

status_t set_thread_priority(thread_id thread, int32 newPriority)
{
	if (newPriority < 1 || newPriority > B_REAL_TIME_PRIORITY)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> guard(sThreadLock);
	std::shared_ptr<ThreadRecord> record = FindRecord(thread);
	if (record == nullptr || record->state == RunState::Exited)
		return B_BAD_THREAD_ID;
	int32 old = record->priority;
	record->priority = newPriority;
	return old;
}
