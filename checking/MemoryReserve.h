#pragma once

// MemoryReserve: two spare blocks (1500 and 4500 bytes) taken before a chunk
// is read and released during its processing, so that running out of memory
// in the middle of a chunk still leaves room for the fatal messages.
// Application thread only, except FreeMemoryReserve, which the fatal path
// may call from whichever thread hit the error.

struct MemoryReserve {
	void* small = nullptr; // 1500 bytes
	void* large = nullptr; // 4500 bytes
};

extern MemoryReserve memoryReserve;

constexpr int kSmallReserveSize = 1500;
constexpr int kLargeReserveSize = 4500;

// Allocates the small block, then the large one. Ends the program through
// FatalProblem 776 (small) or 778 (large) when one cannot be had.
void TakeMemoryReserve();
void ReleaseSmallReserve();
void ReleaseLargeReserve();
// Releases whatever is held; safe to call at any time.
void FreeMemoryReserve();
