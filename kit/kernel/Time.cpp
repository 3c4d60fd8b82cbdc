#include "kit/kernel/OS.h"

#include <cerrno>
#include <ctime>

namespace {

timespec ToTimespec(bigtime_t microseconds)
{
	timespec result;
	result.tv_sec = time_t(microseconds / 1000000);
	result.tv_nsec = long(microseconds % 1000000) * 1000;
	return result;
}

// Sleeps until the monotonic clock reaches the time; an absolute deadline
// lets a sleep interrupted by a signal simply go on.
void SleepUntil(bigtime_t time)
{
	timespec deadline = ToTimespec(time);
	while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
	}
}

} // namespace

bigtime_t system_time()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
	bigtime_t now = system_time();
	SleepUntil(microseconds > INT64_MAX - now ? INT64_MAX : now + microseconds);
	return B_OK;
}

status_t snooze_until(bigtime_t time, int timeBase)
{
	if (timeBase != B_SYSTEM_TIMEBASE)
		return B_BAD_VALUE;
	if (time > system_time())
		SleepUntil(time);
	return B_OK;
}
