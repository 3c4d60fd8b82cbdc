#pragma once

// ChangeNotice: a process-wide count of the moments at which the kit's state,
// as another thread sees it, may have changed. The kit notes one after each
// message a looper delivers, when a looper starts running, when a looper has
// been deleted, and after each change of the offscreen display. A thread that
// waits for a condition over that state (the test driver does) re-checks it
// each time the count moves instead of on a timer.
//
// State changed by a plain thread, or by another process, is not noted by the
// kit; whoever changes it may call Note() itself.
//
// Cost for the program: Note() is one atomic increment and a load; only while
// a Waiter exists does it also take a mutex and notify.
//
// Every call may be made from any thread. The mutex inside is a leaf lock:
// nothing else is taken while it is held.

#include "kit/support/SupportDefs.h"

class ChangeNotice {
public:
	// Moves the count, waking every thread in WaitPast.
	static void Note();

	// Registers the calling thread as a waiter while it lives. The pattern
	// that loses no change:
	//     ChangeNotice::Waiter waiter;
	//     for (;;) {
	//         uint64 seen = waiter.Count();
	//         if (condition()) break;
	//         if (!waiter.WaitPast(seen, deadline)) ...
	//     }
	class Waiter {
	public:
		Waiter();
		~Waiter();
		Waiter(const Waiter&) = delete;
		Waiter& operator=(const Waiter&) = delete;

		uint64 Count() const;
		// Waits until the count is no longer `seen`; false when the system
		// time `deadline` came first.
		bool WaitPast(uint64 seen, bigtime_t deadline) const;
	};
};
