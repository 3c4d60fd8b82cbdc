#pragma once

// Listeners: one thread per listened set that looks at the set's file every
// poll interval and calls the client back, on that thread, when the file's
// modification time has changed since it last looked.
//
// A listener's record is shared by the set and its thread, never freed while
// the thread runs. Stopping waits for the thread to end, so it is done
// without prefsLock held (the client's callback may be waiting for it).

#include <cstdint>

#include "kit/support/SupportDefs.h"

struct PrefSet;
struct PrefListener;

namespace prefs_private {

// Takes the set's listener away from it (prefsLock held); null when none.
PrefListener* DetachListener(PrefSet* set);

// Stops and frees a detached listener. Called from the listener's own thread
// (the callback freeing its set), the thread frees the record when the
// callback returns.
void StopListener(PrefListener* listener);

// How many looks at their files the listeners have taken so far, and a wait
// until there have been at least `count` (false once `timeout` passed): for
// a test that must know a listener has looked and found nothing to report.
uint64_t CountListenPolls();
bool WaitForListenPolls(uint64_t count, bigtime_t timeout);

} // namespace prefs_private
