#pragma once

// The program's memory helpers. Every block comes zero-filled and carries 20
// spare bytes past its nominal size, so that a terminator written one past
// the end never leaves the block. A failed allocation leaves the caller's
// pointer and size as they were; the caller decides whether that is fatal.
//
// For tests, the n-th allocation from now can be made to fail (it counts
// GrowBlock and the memory probe), so that every out-of-memory path of the
// program can be reached. These helpers may be called from any thread; the
// failure injection is meant for single-threaded tests.

#include "kit/support/SupportDefs.h"

// Replaces `block` by a zero-filled block of size + delta (+ 20 spare)
// bytes holding the old content (size bytes, or size + delta when delta is
// negative), frees the old block and adds delta to size. With a null block
// and size 0 it is a plain zero-filled allocation of delta bytes. Returns
// false, changing nothing, when the memory cannot be had.
bool GrowBlock(void*& block, int32& size, int32 delta);

template<typename T>
bool GrowBlock(T*& block, int32& size, int32 delta)
{
	void* raw = block;
	if (!GrowBlock(raw, size, delta))
		return false;
	block = static_cast<T*>(raw);
	return true;
}

// Frees a block from GrowBlock (null is fine) and sets the pointer to null.
void FreeBlock(void*& block);

template<typename T>
void FreeBlock(T*& block)
{
	void* raw = block;
	FreeBlock(raw);
	block = nullptr;
}

// Copies n bytes upward from the first byte (overlapping ranges are fine
// when destination is below source).
void CopyBytes(const void* source, void* destination, int32 n);

// Moves buffer[first..last] (inclusive) up by n bytes, last byte first;
// nothing when first is above last.
void ShiftUp(void* buffer, uint16 first, uint16 n, uint16 last);

// Sets n (at least 1) bytes to 0.
void ZeroBytes(void* buffer, int32 n);

// Tries to allocate `size` zero-filled bytes and releases them at once;
// true when that worked. Counts as an allocation for the failure injection.
bool TryAllocation(int32 size);

// True when the last zero-filled allocation failed.
bool LastAllocationFailed();

// Test hook: the `nth` allocation from now fails (1 = the next one), and
// so do the `count` - 1 after it (count -1: every one from then on). nth 0
// turns failure injection off.
void SetAllocationFailure(int32 nth, int32 count = 1);
