#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "kit/kernel/OS.h"
#include "kit/support/Locker.h"

namespace {

constexpr bigtime_t kBound = 5000000;

// Waits at most kBound for a spawned thread to end, then collects its exit
// value. wait_for_thread has no bound of its own: a helper thread makes the
// wait, and one left blocked by a thread that never ends is abandoned.
::testing::AssertionResult JoinBounded(thread_id thread, status_t* exitValue)
{
	struct Join {
		std::mutex mutex;
		std::condition_variable done;
		bool finished = false;
		status_t result = B_ERROR;
		status_t exitValue = B_ERROR;
	};
	auto join = std::make_shared<Join>();
	std::thread([join, thread] {
		status_t value = B_ERROR;
		status_t result = wait_for_thread(thread, &value);
		std::lock_guard<std::mutex> guard(join->mutex);
		join->result = result;
		join->exitValue = value;
		join->finished = true;
		join->done.notify_all();
	}).detach();
	std::unique_lock<std::mutex> guard(join->mutex);
	if (!join->done.wait_for(guard, std::chrono::microseconds(kBound), [&] { return join->finished; }))
		return ::testing::AssertionFailure() << "thread " << thread << " did not end within 5 s";
	if (join->result != B_OK)
		return ::testing::AssertionFailure() << "wait_for_thread gave " << join->result;
	if (exitValue != nullptr)
		*exitValue = join->exitValue;
	return ::testing::AssertionSuccess();
}

// Waits at most kBound until the semaphore's count reaches the value (used to
// know that a thread is blocked on it).
::testing::AssertionResult CountReaches(sem_id sem, int32 wanted)
{
	if (wait_for_sem_count(sem, wanted, kBound) == B_OK)
		return ::testing::AssertionSuccess();
	int32 count = 0;
	get_sem_count(sem, &count);
	return ::testing::AssertionFailure() << "count stayed " << count << ", wanted " << wanted;
}

std::atomic<int> sRuns{0};

int32 CountRun(void* data)
{
	sRuns++;
	return *static_cast<int32*>(data) + 1;
}

int32 ReportOwnId(void*)
{
	return find_thread(nullptr);
}

int32 LeaveEarly(void*)
{
	exit_thread(7);
}

} // namespace

TEST(Threads, RunOnlyAfterResumeAndHandBackTheirExitValue)
{
	sRuns = 0;
	static int32 input = 41;
	thread_id thread = spawn_thread(CountRun, "kernel test runner", B_LOW_PRIORITY, &input);
	ASSERT_GT(thread, 0);

	snooze(50000);
	EXPECT_EQ(sRuns.load(), 0) << "the thread ran before resume_thread";
	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(info.thread, thread);
	EXPECT_EQ(info.team, team_id(getpid()));
	EXPECT_STREQ(info.name, "kernel test runner");
	EXPECT_EQ(info.priority, B_LOW_PRIORITY);
	EXPECT_EQ(info.state, B_THREAD_SUSPENDED);

	ASSERT_EQ(resume_thread(thread), B_OK);
	status_t exitValue = 0;
	ASSERT_TRUE(JoinBounded(thread, &exitValue));
	EXPECT_EQ(exitValue, 42);
	EXPECT_EQ(sRuns.load(), 1);

	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_BAD_THREAD_ID) << "waited for twice";
	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_ID);
	EXPECT_EQ(wait_for_thread(-5, &exitValue), B_BAD_THREAD_ID);
	EXPECT_EQ(spawn_thread(nullptr, "none", B_NORMAL_PRIORITY, nullptr), B_BAD_VALUE);
}

TEST(Threads, ExitThreadEndsTheThreadWithItsValue)
{
	thread_id thread = spawn_thread(LeaveEarly, "kernel test leaver", B_NORMAL_PRIORITY, nullptr);
	ASSERT_GT(thread, 0);
	ASSERT_EQ(resume_thread(thread), B_OK);
	status_t exitValue = 0;
	ASSERT_TRUE(JoinBounded(thread, &exitValue));
	EXPECT_EQ(exitValue, 7);
}

TEST(Threads, IdsAreTheSystemThreadIdsBLockerRecords)
{
	thread_id thread = spawn_thread(ReportOwnId, "kernel test finder", B_NORMAL_PRIORITY, nullptr);
	ASSERT_GT(thread, 0);
	EXPECT_EQ(find_thread("kernel test finder"), thread);
	EXPECT_EQ(find_thread("no thread of that name"), B_NAME_NOT_FOUND);

	ASSERT_EQ(rename_thread(thread, "kernel test renamed"), B_OK);
	EXPECT_EQ(find_thread("kernel test renamed"), thread);
	EXPECT_EQ(find_thread("kernel test finder"), B_NAME_NOT_FOUND);
	EXPECT_EQ(set_thread_priority(thread, B_URGENT_PRIORITY), B_NORMAL_PRIORITY);

	// wait_for_thread resumes a thread that was never resumed.
	status_t exitValue = 0;
	ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, thread) << "find_thread(NULL) inside the thread is its spawn id";
	EXPECT_EQ(find_thread("kernel test renamed"), B_NAME_NOT_FOUND) << "found after it ended";

	// Threads of other origins have ids too, the same that BLocker records.
	EXPECT_EQ(find_thread(nullptr), thread_id(gettid()));
	BLocker locker("kernel test locker");
	thread_id fromThread = -1;
	thread_id owner = -2;
	std::thread other([&] {
		fromThread = find_thread(nullptr);
		locker.Lock();
		owner = locker.LockingThread();
		locker.Unlock();
	});
	other.join();
	EXPECT_EQ(fromThread, owner);
	EXPECT_NE(fromThread, find_thread(nullptr));

	thread_info info;
	ASSERT_EQ(get_thread_info(find_thread(nullptr), &info), B_OK);
	EXPECT_EQ(info.team, team_id(getpid()));
	EXPECT_GT(strlen(info.name), 0u);
}

TEST(Semaphores, CountsAcrossThreads)
{
	static sem_id sem = -1;
	sem = create_sem(0, "kernel test count");
	ASSERT_GT(sem, 0);

	static std::atomic<int> taken{0};
	taken = 0;
	constexpr int kThreads = 4;
	thread_id threads[kThreads];
	for (thread_id& thread : threads) {
		thread = spawn_thread(
			[](void* data) -> int32 {
				status_t result = acquire_sem(*static_cast<sem_id*>(data));
				if (result == B_OK)
					taken++;
				return result;
			},
			"kernel test taker", B_NORMAL_PRIORITY, &sem);
		ASSERT_GT(thread, 0);
		ASSERT_EQ(resume_thread(thread), B_OK);
	}
	ASSERT_TRUE(CountReaches(sem, -kThreads)) << "the takers did not all block";
	EXPECT_EQ(taken.load(), 0);

	ASSERT_EQ(release_sem_etc(sem, kThreads, B_DO_NOT_RESCHEDULE), B_OK);
	for (thread_id thread : threads) {
		status_t exitValue = B_ERROR;
		ASSERT_TRUE(JoinBounded(thread, &exitValue));
		EXPECT_EQ(exitValue, B_OK);
	}
	EXPECT_EQ(taken.load(), kThreads);
	int32 count = -1;
	ASSERT_EQ(get_sem_count(sem, &count), B_OK);
	EXPECT_EQ(count, 0);

	// Waiters are served in order: a later request for one unit does not
	// overtake an earlier one for three.
	ASSERT_EQ(release_sem_etc(sem, 2, 0), B_OK);
	thread_id big = spawn_thread(
		[](void* data) -> int32 {
			return acquire_sem_etc(*static_cast<sem_id*>(data), 3, 0, 0);
		},
		"kernel test big taker", B_NORMAL_PRIORITY, &sem);
	ASSERT_GT(big, 0);
	ASSERT_EQ(resume_thread(big), B_OK);
	ASSERT_TRUE(CountReaches(sem, -1));
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
	ASSERT_EQ(release_sem(sem), B_OK);
	status_t exitValue = B_ERROR;
	ASSERT_TRUE(JoinBounded(big, &exitValue));
	EXPECT_EQ(exitValue, B_OK);
	ASSERT_EQ(get_sem_count(sem, &count), B_OK);
	EXPECT_EQ(count, 0);

	EXPECT_EQ(delete_sem(sem), B_OK);
}

TEST(Semaphores, TimeOutsEndTheWait)
{
	sem_id sem = create_sem(0, "kernel test timeout");
	ASSERT_GT(sem, 0);

	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);

	bigtime_t start = system_time();
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_TIMEOUT, 50000), B_TIMED_OUT);
	bigtime_t elapsed = system_time() - start;
	EXPECT_GE(elapsed, 50000);
	EXPECT_LT(elapsed, kBound);

	start = system_time();
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, start + 30000), B_TIMED_OUT);
	EXPECT_GE(system_time(), start + 30000);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, start - 1), B_TIMED_OUT);

	// Nobody comes to wait: the wait for a waiter ends at its bound.
	EXPECT_EQ(wait_for_sem_count(sem, -1, 20000), B_TIMED_OUT);

	// A unit that is there is taken without waiting, whatever the bound.
	ASSERT_EQ(release_sem(sem), B_OK);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_OK);

	EXPECT_EQ(delete_sem(sem), B_OK);
}

TEST(Semaphores, DeleteWakesWaitersAndStaleIdsFail)
{
	EXPECT_EQ(create_sem(-1, "negative"), B_BAD_VALUE);

	static sem_id sem = -1;
	sem = create_sem(0, "kernel test deleted");
	ASSERT_GT(sem, 0);
	thread_id waiter = spawn_thread(
		[](void*) -> int32 { return acquire_sem(sem); }, "kernel test waiter", B_NORMAL_PRIORITY,
		nullptr);
	ASSERT_GT(waiter, 0);
	ASSERT_EQ(resume_thread(waiter), B_OK);
	ASSERT_TRUE(CountReaches(sem, -1)) << "the waiter did not block";

	ASSERT_EQ(delete_sem(sem), B_OK);
	status_t exitValue = B_OK;
	ASSERT_TRUE(JoinBounded(waiter, &exitValue)) << "delete_sem left the waiter blocked";
	EXPECT_EQ(exitValue, B_BAD_SEM_ID);

	int32 count = 0;
	EXPECT_EQ(acquire_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_BAD_SEM_ID);
	EXPECT_EQ(release_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(get_sem_count(sem, &count), B_BAD_SEM_ID);
	EXPECT_EQ(wait_for_sem_count(sem, 0, kBound), B_BAD_SEM_ID);
	EXPECT_EQ(delete_sem(sem), B_BAD_SEM_ID);

	sem_id next = create_sem(1, "kernel test next");
	EXPECT_NE(next, sem) << "an id was reused";
	EXPECT_EQ(delete_sem(next), B_OK);
}

TEST(Time, SnoozeSleepsOnTheMonotonicClock)
{
	bigtime_t start = system_time();
	EXPECT_EQ(snooze(20000), B_OK);
	bigtime_t elapsed = system_time() - start;
	EXPECT_GE(elapsed, 20000);
	EXPECT_LT(elapsed, kBound);

	start = system_time();
	EXPECT_EQ(snooze(-1000000), B_OK);
	EXPECT_EQ(snooze_until(start + 10000, B_SYSTEM_TIMEBASE), B_OK);
	EXPECT_GE(system_time(), start + 10000);
	EXPECT_LT(system_time() - start, kBound);
}
