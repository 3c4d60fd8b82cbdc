#pragma once

// Threads, counting semaphores and the clock of the kernel kit, on pthreads.
//
// Thread ids are the Linux thread ids (gettid()), so they agree with the
// owner ids BLocker records. Every thread of the process has one through
// find_thread(NULL), but only threads made by spawn_thread are known by name,
// can be resumed and waited for. A spawned thread starts suspended and runs
// its function once resume_thread (or wait_for_thread) lets it go.
//
// Semaphores are local to the process. Their ids are never reused, so a call
// with the id of a deleted semaphore fails with B_BAD_SEM_ID. Waiters are
// served in the order they arrived. Every function here may be called from
// any thread.

#include "kit/support/SupportDefs.h"

typedef int32 thread_id;
typedef int32 sem_id;
typedef int32 team_id;
typedef int32 image_id;

typedef int32 (*thread_func)(void* data);

#define B_OS_NAME_LENGTH 32

// Priorities are recorded and reported; the scheduler does not see them.
enum {
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120,
};

enum thread_state {
	B_THREAD_RUNNING = 1,
	B_THREAD_READY,
	B_THREAD_RECEIVING,
	B_THREAD_ASLEEP,
	B_THREAD_SUSPENDED,
	B_THREAD_WAITING,
};

struct thread_info {
	thread_id thread;
	team_id team;
	char name[B_OS_NAME_LENGTH];
	thread_state state;
	int32 priority;
};

// Flags of acquire_sem_etc and release_sem_etc.
enum {
	B_CAN_INTERRUPT = 0x1,
	B_DO_NOT_RESCHEDULE = 0x2,
	B_RELATIVE_TIMEOUT = 0x8,
	B_TIMEOUT = B_RELATIVE_TIMEOUT,
	B_ABSOLUTE_TIMEOUT = 0x10,
};

enum time_base {
	B_SYSTEM_TIMEBASE = 0,
};

// Threads

// Makes a suspended thread that will run func(data); its return value becomes
// the exit value. Returns the new id, or B_BAD_VALUE / B_NO_MORE_THREADS.
thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);

// Lets a spawned thread start. B_BAD_THREAD_STATE when it already runs.
status_t resume_thread(thread_id thread);

// Waits until the thread has ended and gives its exit value (exitValue may be
// null). A thread that has not been resumed yet is resumed first. Unknown or
// already waited-for ids give B_BAD_THREAD_ID; waiting for oneself
// B_NOT_ALLOWED.
status_t wait_for_thread(thread_id thread, status_t* exitValue);

// Ends the calling thread; a spawned thread's waiters get exitValue.
[[noreturn]] void exit_thread(status_t exitValue);

// The calling thread's id for a null name; otherwise the id of the living
// spawned thread of that name, or B_NAME_NOT_FOUND.
thread_id find_thread(const char* name);

// Any thread of this process can be asked about; threads not made by
// spawn_thread report their system name and B_NORMAL_PRIORITY.
status_t _get_thread_info(thread_id thread, thread_info* info, size_t size);
inline status_t get_thread_info(thread_id thread, thread_info* info)
{
	return _get_thread_info(thread, info, sizeof(*info));
}

// Renames a spawned thread (names are cut to B_OS_NAME_LENGTH - 1 bytes).
status_t rename_thread(thread_id thread, const char* newName);

// Records a new priority for a spawned thread and returns the previous one,
// or an error code.
status_t set_thread_priority(thread_id thread, int32 newPriority);

// Semaphores

// A semaphore with the given count; a negative count gives B_BAD_VALUE.
sem_id create_sem(int32 count, const char* name);

// Deletes the semaphore; every thread waiting on it returns B_BAD_SEM_ID.
status_t delete_sem(sem_id sem);

status_t acquire_sem(sem_id sem);

// Takes count units. With B_RELATIVE_TIMEOUT the wait is bounded by timeout
// microseconds (0 or less: B_WOULD_BLOCK when it cannot take them at once;
// B_INFINITE_TIMEOUT: no bound); with B_ABSOLUTE_TIMEOUT it ends at the
// system_time() given. A bounded wait that ends gives B_TIMED_OUT.
// B_CAN_INTERRUPT is accepted; nothing interrupts a wait here.
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);

status_t release_sem(sem_id sem);

// Adds count (1 or more) units and wakes waiters that can now go on.
// B_DO_NOT_RESCHEDULE is accepted.
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);

// The count as the platform reports it: the free units, or, while threads
// wait, minus the units they are waiting for.
status_t get_sem_count(sem_id sem, int32* threadCount);
// Waits until get_sem_count would give `threadCount`: for a thread that must
// know others have come to wait on the semaphore. B_TIMED_OUT once `timeout`
// (relative) has passed, B_BAD_SEM_ID for a deleted semaphore. An addition
// of this kit.
status_t wait_for_sem_count(sem_id sem, int32 threadCount, bigtime_t timeout);

// Time

// Sleeps for the given microseconds (negative: not at all). Returns B_OK.
status_t snooze(bigtime_t microseconds);

// Sleeps until system_time() reaches the given time. Returns B_OK, or
// B_BAD_VALUE for an unknown time base.
status_t snooze_until(bigtime_t time, int timeBase);

// Microseconds of the monotonic clock (CLOCK_MONOTONIC).
bigtime_t system_time();
