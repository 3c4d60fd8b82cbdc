#pragma once

// Holds a BLocker (or anything with Lock/Unlock, such as a looper) for the
// length of a scope.

#include "kit/support/Locker.h"

class BLooper;

class BAutolock {
public:
	explicit BAutolock(BLocker* locker) : fLocker(locker), fLocked(locker != nullptr && locker->Lock()) {}
	explicit BAutolock(BLocker& locker) : BAutolock(&locker) {}
	// Holds the looper's lock (defined in kit/app/Looper.cpp). Quit() from
	// another thread gives the lock up and deletes the looper: not inside the scope.
	explicit BAutolock(BLooper* looper);
	explicit BAutolock(BLooper& looper) : BAutolock(&looper) {}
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
