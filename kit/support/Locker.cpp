#include "kit/support/Locker.h"

#include <chrono>
#include <unistd.h>

namespace {

int32 CurrentThread()
{
	return int32(gettid());
}

} // namespace

BLocker::BLocker()
	: fName("some BLocker")
{
}

BLocker::BLocker(const char* name)
	: fName(name != nullptr ? name : "some BLocker")
{
}

BLocker::~BLocker() = default;

bool BLocker::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
	int32 self = CurrentThread();
	std::unique_lock<std::mutex> guard(fMutex);
	if (fOwner == self) {
		fCount++;
		return B_OK;
	}
	auto isFree = [this] { return fOwner == -1; };
	if (timeout == B_INFINITE_TIMEOUT) {
		fFreed.wait(guard, isFree);
	} else if (!fFreed.wait_for(guard, std::chrono::microseconds(timeout < 0 ? 0 : timeout), isFree)) {
		return B_TIMED_OUT;
	}
	fOwner = self;
	fCount = 1;
	return B_OK;
}

void BLocker::Unlock()
{
	std::lock_guard<std::mutex> guard(fMutex);
	if (fOwner != CurrentThread())
		return;
	if (--fCount == 0) {
		fOwner = -1;
		fFreed.notify_one();
	}
}

bool BLocker::IsLocked() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fOwner == CurrentThread();
}

int32 BLocker::LockingThread() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fOwner;
}

int32 BLocker::CountLocks() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fCount;
}
