#pragma once

// One writer at a time for a dictionary file, between processes.
//
// A dictionary opened for writing is saved by replacing the file whole (a
// new file renamed over it), so a lock on the file itself would stay with
// the old file. The lock is taken instead on a small file beside it that is
// never replaced: ".<name>.lock" in the dictionary's folder (of the file a
// link names), with flock. The holder writes its process id into it, so
// that a program refused the lock can say who holds it. Lock files are left
// in place when the lock is released: removing one could let two writers
// lock two different files.
//
// Readers take no lock and are never held up: they see the last saved
// file whole.
//
// Lock order: the writer lock is taken only while DictStoreLock is held
// (inside DictOpenFile), never the other way round, and it is held until
// the dictionary is closed. A forked child shares the lock; the descriptor
// is closed on exec.

#include <string>
#include <sys/types.h>

#include "kit/support/SupportDefs.h"

class DictWriterLock {
public:
	enum result {
		LOCK_TAKEN,
		LOCK_BUSY, // another program holds it (Holder())
		LOCK_UNAVAILABLE, // no lock file can be made beside the dictionary (errno)
	};

	DictWriterLock() = default;
	~DictWriterLock();

	DictWriterLock(const DictWriterLock&) = delete;
	DictWriterLock& operator=(const DictWriterLock&) = delete;

	// Takes the lock for the dictionary at `path` (an existing file),
	// trying again for up to `wait` microseconds while another holds it.
	result Acquire(const char* path, bigtime_t wait);
	void Release();
	bool IsHeld() const { return fFd >= 0; }

	// After LOCK_BUSY: the holder's process id, 0 when it could not be read.
	pid_t Holder() const { return fHolder; }

	// The lock file of the dictionary at `path`; empty when the path cannot
	// be resolved.
	static std::string LockPathFor(const char* path);

private:
	int fFd = -1;
	pid_t fHolder = 0;
};
