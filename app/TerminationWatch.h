#pragma once

// The end of the program asked for by a signal: the desktop session ending
// (TERM), Ctrl+C (INT) or a closed terminal (HUP).
//
// The first signal ends the program in order, as Quit does, so that the
// normal clean-up saves the dictionary and the settings: every alert on the
// screen ends (BAlert::EndAll: the callers take that as their cancel
// answer, and no alert waits for a press any more), so does every modal
// file panel (cancelled: runModalFilePanel), and the application is
// asked to quit; when it is not running yet, main makes it and deletes it
// without running it. A second signal, while that is under way, ends the
// process at once.

#include <csignal>

class BMessenger;

// The signals above. main blocks them before any thread is started (threads
// inherit the mask), so that only the watch takes them.
sigset_t TerminationSignals();

// Takes the blocked `signals` on a thread of its own, from before the
// application is made until the process ends.
void WatchTerminationSignals(const sigset_t& signals);

// What the first signal does; any thread may call it.
void RequestTermination();

// Once the application is made: false when a request came already (the
// caller does not run it); otherwise later requests post B_QUIT_REQUESTED
// to `app`.
bool ConnectTermination(const BMessenger& app);

// Requests go nowhere again, and an earlier one is forgotten (for a next
// application in the same process, as in tests).
void DisconnectTermination();
