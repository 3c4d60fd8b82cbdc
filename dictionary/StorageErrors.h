#pragma once

// The store's reporting routines. Every text goes through ShowAlert (one
// synchronous alert); nothing is returned to the caller. Texts and numbers
// are built in 256-byte buffers, so a text is cut to leave room for its
// number. Words inside texts are Mac Roman bytes, as the store holds them.
//
// The fatal routines run the quit clean-up hook (which closes the
// dictionary, saving what it can) and then the abandon hook; they never
// return. A fatal error met inside that clean-up abandons at once, without
// a second clean-up.

#include "kit/support/SupportDefs.h"

// Alerts `text` followed by " 0x" and `code` as a 32-bit value in lower-case
// hexadecimal without leading zeros.
void ReportError(const char* text, int32 code);

// ReportError, then the quit clean-up and AbandonProgram.
[[noreturn]] void FatalError(const char* text, int32 code);

// "An unexpected error has occured.\r   Locnum: <locnum> Data: <data>
// Errno: " and the current platform error, through FatalError.
[[noreturn]] void UnexpectedError(int16 locnum, int16 data);

// Releases the check run's memory reserve, then FatalError("Out of memory
// or other problem: ", code).
[[noreturn]] void FatalProblem(int32 code);

// A failed dictionary write: the read-only and permission errors alert
// "Dictionary is locked, can't add words." and mark the dictionary locked;
// anything else is FatalError("     Disk Error: ", error).
void DiskErrorOrLocked(int32 error);

// True for the error codes DiskErrorOrLocked treats as write protection.
bool IsWriteProtectionError(int32 error);

// The platform error of the last failed call: the status code for errno, 0
// when errno is 0.
int32 PlatformError();

// True while the fatal path is running (its clean-up included).
bool InFatalPath();
