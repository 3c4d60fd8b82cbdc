#include "kit/kernel/OS.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// The table maps ids to shared semaphore objects; sSemLock guards the table
// and the id counter only. Each semaphore guards its own state with its own
// mutex. A caller copies the shared_ptr out of the table before it waits, so
// delete_sem can drop the table's reference while threads still wait: they
// wake, see the deleted flag and leave, and the object goes with the last of
// them.
//
// Waiters queue in arrival order and only the front one may take units, so a
// thread that asks for many units is not overtaken by later small requests.

namespace {

struct Waiter {
	int32 count;
};

struct Semaphore {
	std::mutex lock;
	std::condition_variable changed; // for the waiters: units came, the front changed, or deleted
	std::condition_variable counted; // for wait_for_sem_count: what get_sem_count gives changed
	std::string name;
	int32 count = 0;
	bool deleted = false;
	std::deque<Waiter*> waiters;
};

// Timeouts beyond this (about 31 years) wait without a bound; they would
// overflow the clock's nanoseconds otherwise.
constexpr bigtime_t kLongestTimeout = 1000000000000000LL;

std::mutex sSemLock;
std::map<sem_id, std::shared_ptr<Semaphore>> sSems;
sem_id sNextSem = 1;

std::shared_ptr<Semaphore> LookUp(sem_id id)
{
	std::lock_guard<std::mutex> guard(sSemLock);
	auto it = sSems.find(id);
	return it != sSems.end() ? it->second : nullptr;
}

} // namespace

sem_id create_sem(int32 count, const char* name)
{
	if (count < 0)
		return B_BAD_VALUE;
	auto sem = std::make_shared<Semaphore>();
	sem->count = count;
	sem->name = name != nullptr ? name : "unnamed semaphore";
	if (sem->name.size() >= B_OS_NAME_LENGTH)
		sem->name.resize(B_OS_NAME_LENGTH - 1);

	std::lock_guard<std::mutex> guard(sSemLock);
	if (sNextSem == INT32_MAX)
		return B_NO_MORE_SEMS;
	sem_id id = sNextSem++;
	sSems[id] = std::move(sem);
	return id;
}

status_t delete_sem(sem_id id)
{
	std::shared_ptr<Semaphore> sem;
	{
		std::lock_guard<std::mutex> guard(sSemLock);
		auto it = sSems.find(id);
		if (it == sSems.end())
			return B_BAD_SEM_ID;
		sem = std::move(it->second);
		sSems.erase(it);
	}
	std::lock_guard<std::mutex> guard(sem->lock);
	sem->deleted = true;
	// The waiters live on their own stacks; they see the flag and never
	// look at the queue again.
	sem->waiters.clear();
	sem->changed.notify_all();
	sem->counted.notify_all();
	return B_OK;
}

status_t acquire_sem(sem_id id)
{
	return acquire_sem_etc(id, 1, 0, B_INFINITE_TIMEOUT);
}

status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout)
{
	if (count < 1)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> sem = LookUp(id);
	if (sem == nullptr)
		return B_BAD_SEM_ID;

	// Work out the bound before taking the lock: none, none left, or a
	// deadline on the steady clock (the same clock as system_time()).
	bool bounded = false;
	bigtime_t remaining = 0;
	if ((flags & B_RELATIVE_TIMEOUT) != 0 && timeout != B_INFINITE_TIMEOUT) {
		bounded = true;
		remaining = timeout;
	} else if ((flags & B_ABSOLUTE_TIMEOUT) != 0 && timeout != B_INFINITE_TIMEOUT) {
		bounded = true;
		remaining = timeout - system_time();
	}
	if (bounded && remaining > kLongestTimeout)
		bounded = false;
	auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::microseconds(std::max<bigtime_t>(remaining, 0));

	std::unique_lock<std::mutex> guard(sem->lock);
	if (sem->deleted)
		return B_BAD_SEM_ID;
	if (sem->waiters.empty() && sem->count >= count) {
		sem->count -= count;
		sem->counted.notify_all();
		return B_OK;
	}
	if (bounded && remaining <= 0)
		return (flags & B_ABSOLUTE_TIMEOUT) != 0 ? B_TIMED_OUT : B_WOULD_BLOCK;

	Waiter self{count};
	sem->waiters.push_back(&self);
	sem->counted.notify_all();
	auto ready = [&] {
		return sem->deleted || (sem->waiters.front() == &self && sem->count >= count);
	};
	bool woken = true;
	if (bounded)
		woken = sem->changed.wait_until(guard, deadline, ready);
	else
		sem->changed.wait(guard, ready);

	if (sem->deleted)
		return B_BAD_SEM_ID;
	if (!woken) {
		sem->waiters.erase(std::find(sem->waiters.begin(), sem->waiters.end(), &self));
		// The front may have changed to a waiter that can go on now.
		sem->changed.notify_all();
		sem->counted.notify_all();
		return B_TIMED_OUT;
	}
	sem->waiters.pop_front();
	sem->count -= count;
	if (!sem->waiters.empty())
		sem->changed.notify_all();
	sem->counted.notify_all();
	return B_OK;
}

status_t release_sem(sem_id id)
{
	return release_sem_etc(id, 1, 0);
}

status_t release_sem_etc(sem_id id, int32 count, uint32 /*flags*/)
{
	if (count < 1)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> sem = LookUp(id);
	if (sem == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> guard(sem->lock);
	if (sem->deleted)
		return B_BAD_SEM_ID;
	if (sem->count > INT32_MAX - count)
		return B_BAD_VALUE;
	sem->count += count;
	sem->changed.notify_all();
	sem->counted.notify_all();
	return B_OK;
}

namespace {

// Called with sem->lock held.
int32 ThreadCount(const Semaphore& sem)
{
	int64 value = sem.count;
	for (const Waiter* waiter : sem.waiters)
		value -= waiter->count;
	return int32(std::max<int64>(value, INT32_MIN));
}

} // namespace

status_t get_sem_count(sem_id id, int32* threadCount)
{
	if (threadCount == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> sem = LookUp(id);
	if (sem == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> guard(sem->lock);
	if (sem->deleted)
		return B_BAD_SEM_ID;
	*threadCount = ThreadCount(*sem);
	return B_OK;
}

status_t wait_for_sem_count(sem_id id, int32 threadCount, bigtime_t timeout)
{
	std::shared_ptr<Semaphore> sem = LookUp(id);
	if (sem == nullptr)
		return B_BAD_SEM_ID;
	std::unique_lock<std::mutex> guard(sem->lock);
	const bool reached = sem->counted.wait_for(guard,
		std::chrono::microseconds(std::clamp<bigtime_t>(timeout, 0, kLongestTimeout)),
		[&] { return sem->deleted || ThreadCount(*sem) == threadCount; });
	if (sem->deleted)
		return B_BAD_SEM_ID;
	return reached ? B_OK : B_TIMED_OUT;
}
