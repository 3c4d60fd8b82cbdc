#include "kit/app/ChangeNotice.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "kit/kernel/OS.h"

namespace {

// The count and the number of waiters are ordered sequentially consistently:
// Note() moves the count and then reads the waiters, a waiter registers and
// then reads the count, so at least one of the two sees the other. (On x86
// the increment is the same instruction as a relaxed one, and the load a
// plain move.)
std::atomic<uint64> sCount{0};
std::atomic<int32> sWaiters{0};

// Taken by Note() between the increment and the notify, so that a waiter
// that saw the old count under it is already waiting when notified.
// Never destroyed: a looper thread may note a change while the process exits.
std::mutex& WaitMutex()
{
	static auto* mutex = new std::mutex;
	return *mutex;
}

std::condition_variable& Moved()
{
	static auto* moved = new std::condition_variable;
	return *moved;
}

} // namespace

void ChangeNotice::Note()
{
	sCount.fetch_add(1);
	if (sWaiters.load() == 0)
		return;
	{
		std::lock_guard<std::mutex> guard(WaitMutex());
	}
	Moved().notify_all();
}

ChangeNotice::Waiter::Waiter()
{
	sWaiters.fetch_add(1);
}

ChangeNotice::Waiter::~Waiter()
{
	sWaiters.fetch_sub(1);
}

uint64 ChangeNotice::Waiter::Count() const
{
	return sCount.load();
}

bool ChangeNotice::Waiter::WaitPast(uint64 seen, bigtime_t deadline) const
{
	std::unique_lock<std::mutex> guard(WaitMutex());
	for (;;) {
		if (sCount.load() != seen)
			return true;
		bigtime_t left = deadline - system_time();
		if (left <= 0)
			return false;
		Moved().wait_for(guard, std::chrono::microseconds(left));
	}
}
