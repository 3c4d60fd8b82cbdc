// Every PREF function run out of memory at each of its allocations in turn:
// none lets an exception out, and the component works afterwards (no lock
// left held, no half-made record in its lists).
//
// This executable replaces the global allocation functions: while a count is
// armed on the test's thread, the allocation it counts down to fails (throws
// std::bad_alloc, or gives null for the nothrow forms).

#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>

#include "tests/prefs/PrefsScenario.h"
#include "tests/prefs/PrefsTestSupport.h"

namespace {

thread_local long tAllocationsLeft = 0; // 0: nothing fails
thread_local bool tFailed = false;

bool ShouldFail()
{
	if (tAllocationsLeft <= 0)
		return false;
	if (--tAllocationsLeft > 0)
		return false;
	tFailed = true;
	return true;
}

void* Allocate(size_t size)
{
	return malloc(size != 0 ? size : 1);
}

} // namespace

void* operator new(size_t size)
{
	void* memory = ShouldFail() ? nullptr : Allocate(size);
	if (memory == nullptr)
		throw std::bad_alloc();
	return memory;
}

void* operator new[](size_t size)
{
	return operator new(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
	return ShouldFail() ? nullptr : Allocate(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
	return ShouldFail() ? nullptr : Allocate(size);
}

void operator delete(void* memory) noexcept
{
	free(memory);
}

void operator delete[](void* memory) noexcept
{
	free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
	free(memory);
}

void operator delete[](void* memory, size_t) noexcept
{
	free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
	free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
	free(memory);
}

namespace {

const PrefsFunctions kExported = {PREFVersion, PREFInit, PREFShutdown, PREFLoadSet, PREFSaveSet, PREFReloadSet,
	PREFDisposeSet, PREFSetData, PREFDelete, PREFGetData, PREFGetMessage, PREFListApplications,
	PREFDisposeApplicationCookie, PREFListSets, PREFDisposeSetCookie, PREFBeginTransaction, PREFEndTransaction,
	PREFListen, PREFListData, PREFDisposeDataCookie, PREFRemoveApp, PREFRemoveSet};

// Drops whatever a failed pass left registered.
void ForgetScenarioApp()
{
	PrefApp* app = nullptr;
	if (PREFInit("x-test.scenario", &app) != B_OK)
		return;
	while (PREFShutdown(app) == B_OK) {
	}
}

} // namespace

TEST(PrefNoMemory, EveryAllocationThatFailsIsAnErrorCodeAndLeavesTheComponentWorking)
{
	ScratchSettings settings;
	int passes = 0;
	for (long failing = 1; failing < 100000; failing++) {
		tFailed = false;
		tAllocationsLeft = failing;
		RunPrefsScenario(kExported);
		tAllocationsLeft = 0;
		if (!tFailed)
			break; // the scenario made fewer allocations than that
		passes++;
		ForgetScenarioApp();
		ASSERT_EQ(RunPrefsScenario(kExported), 0) << "after allocation " << failing << " failed";
	}
	EXPECT_GT(passes, 20);
}
