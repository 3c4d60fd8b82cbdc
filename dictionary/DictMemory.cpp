#include "dictionary/DictMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32 kSpareBytes = 20;

bool sLastAllocationFailed = false;
int32 sFailCountdown = 0; // allocations left before the first injected failure
int32 sFailRemaining = 0; // injected failures still to give, -1 for all

bool InjectedFailure()
{
	if (sFailCountdown <= 0)
		return false;
	if (--sFailCountdown > 0)
		return false;
	if (sFailRemaining < 0) {
		sFailCountdown = 1;
		return true;
	}
	if (--sFailRemaining > 0)
		sFailCountdown = 1;
	return true;
}

void* ZeroAllocate(int64 size)
{
	void* block = nullptr;
	if (size >= 0 && !InjectedFailure())
		block = calloc(1, size_t(size));
	sLastAllocationFailed = block == nullptr;
	return block;
}

} // namespace

// A grown block is the old one reallocated (a large one is moved by the
// system without copying), with every byte after the content kept set to 0:
// the same bytes a fresh zero-filled block with the content copied holds.
bool GrowBlock(void*& block, int32& size, int32 delta)
{
	int64 newSize = int64(size) + delta;
	if (newSize < 0)
		return false;
	if (block == nullptr) {
		void* grown = ZeroAllocate(newSize + kSpareBytes);
		if (grown == nullptr)
			return false;
		block = grown;
		size = int32(newSize);
		return true;
	}
	void* grown = nullptr;
	if (!InjectedFailure())
		grown = realloc(block, size_t(newSize + kSpareBytes));
	sLastAllocationFailed = grown == nullptr;
	if (grown == nullptr)
		return false;
	int64 keep = delta < 0 ? newSize : std::max<int64>(size, 0);
	memset(static_cast<uint8*>(grown) + keep, 0, size_t(newSize + kSpareBytes - keep));
	block = grown;
	size = int32(newSize);
	return true;
}

void FreeBlock(void*& block)
{
	free(block);
	block = nullptr;
}

void CopyBytes(const void* source, void* destination, int32 n)
{
	if (n > 0)
		memmove(destination, source, size_t(n));
}

void ShiftUp(void* buffer, uint16 first, uint16 n, uint16 last)
{
	if (first > last)
		return;
	uint8* bytes = static_cast<uint8*>(buffer);
	memmove(bytes + first + n, bytes + first, size_t(last - first) + 1);
}

void ZeroBytes(void* buffer, int32 n)
{
	if (n > 0)
		memset(buffer, 0, size_t(n));
}

bool TryAllocation(int32 size)
{
	void* block = ZeroAllocate(size);
	free(block);
	return block != nullptr;
}

bool LastAllocationFailed()
{
	return sLastAllocationFailed;
}

void SetAllocationFailure(int32 nth, int32 count)
{
	sFailCountdown = nth > 0 ? nth : 0;
	sFailRemaining = nth > 0 ? count : 0;
}
