#pragma once

// A re-entrant lock: the thread that holds it may lock it again and must
// unlock it as many times. Any thread may try to lock it, with or without a
// time-out; only the holder may unlock it.

#include <condition_variable>
#include <mutex>

#include "kit/support/SupportDefs.h"

class BLocker {
public:
	BLocker();
	explicit BLocker(const char* name);
	~BLocker();

	bool Lock();
	// Waits at most `timeout` microseconds; B_TIMED_OUT when the lock stayed taken.
	status_t LockWithTimeout(bigtime_t timeout);
	void Unlock();

	bool IsLocked() const; // by the calling thread
	int32 LockingThread() const; // -1 when free
	int32 CountLocks() const;
	const char* Name() const { return fName; }

private:
	const char* fName;
	mutable std::mutex fMutex;
	std::condition_variable fFreed;
	int32 fOwner = -1;
	int32 fCount = 0;
};
