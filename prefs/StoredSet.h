#pragma once

// Reading a per-user set as it is stored, without the PREF interface: for
// programs that only look at another program's settings and must not create
// folders or files, or take the set's lock, to do so. A save replaces the
// set's file whole, so what is read is always one complete save.

#include "kit/support/SupportDefs.h"

class BMessage;

// Reads the set `setName` of the application `appName` into *set. B_OK;
// B_ENTRY_NOT_FOUND when it was never saved; another status when it cannot be
// read or is damaged (*set is then left as it was).
status_t ReadStoredSet(const char* appName, const char* setName, BMessage* set);
