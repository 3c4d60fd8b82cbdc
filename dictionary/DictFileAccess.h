#pragma once

// The store's thin layer over the POSIX file calls. Handles are file
// descriptors; -1 means none. errno is left as the failing call set it, so
// that PlatformError() reads it just after.

#include "kit/support/SupportDefs.h"

// Opens an existing file for reading and writing; never creates one.
int OpenReadWrite(const char* path);
int OpenReadOnly(const char* path);

// Reads exactly n bytes: n, or -1 for an error or a short read (end of file
// included; errno is cleared first, so a short read leaves it 0).
int32 ReadExact(int handle, void* buffer, int32 n);

// The bytes written (a result of 0 counts as n), or -1.
int32 WriteAll(int handle, const void* buffer, int32 n);

// whence 0 from the start, 1 from the current position, 2 from the end.
// The new position, or a negative value.
int64 SeekTo(int handle, int32 offset, int whence);
int64 Tell(int handle);

void CloseHandle(int& handle);
