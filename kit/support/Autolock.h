#pragma once

// Holds a BLocker (or anything with Lock/Unlock, such as a looper) for the
// length of a scope.

#include "kit/support/Locker.h"

class BLooper;

class BAutolock {
public:
	explicit BAutolock(BLocker* locker) : fLocker(locker), fLocked(locker != nullptr && locker->Lock()) {}
	explicit BAutolock(BLocker& locker) : BAutolock(&locker) {}
	~BAutolock()
	{
		if (fLocked)
			fLocker->Unlock();
	}
	BAutolock(const BAutolock&) = delete;
	BAutolock& operator=(const BAutolock&) = delete;

	bool IsLocked() const { return fLocked; }

private:
	BLocker* fLocker;
	bool fLocked;
};
