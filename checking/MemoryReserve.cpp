#include "checking/MemoryReserve.h"

#include <cstdlib>

#include "dictionary/StorageErrors.h"

MemoryReserve memoryReserve;

void TakeMemoryReserve()
{
	FreeMemoryReserve();
	memoryReserve.small = std::calloc(1, kSmallReserveSize);
	if (memoryReserve.small == nullptr)
		FatalProblem(776);
	memoryReserve.large = std::calloc(1, kLargeReserveSize);
	if (memoryReserve.large == nullptr)
		FatalProblem(778);
}

void ReleaseSmallReserve()
{
	std::free(memoryReserve.small);
	memoryReserve.small = nullptr;
}

void ReleaseLargeReserve()
{
	std::free(memoryReserve.large);
	memoryReserve.large = nullptr;
}

void FreeMemoryReserve()
{
	ReleaseSmallReserve();
	ReleaseLargeReserve();
}
