#pragma once

// Runs an application's loop on the calling thread (the one that made it).
// Should Run not return within `bound`, a watchdog ends the loop; the result
// says whether it had to.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "kit/app/Application.h"

inline bool RunsWithinBound(BApplication* app, std::chrono::seconds bound = std::chrono::seconds(10))
{
	std::mutex mutex;
	std::condition_variable done;
	bool returned = false;
	bool timedOut = false;
	std::thread watchdog([&] {
		std::unique_lock<std::mutex> lock(mutex);
		if (!done.wait_for(lock, bound, [&] { return returned; })) {
			timedOut = true;
			lock.unlock();
			app->Quit();
		}
	});
	app->Run();
	{
		std::lock_guard<std::mutex> lock(mutex);
		returned = true;
	}
	done.notify_all();
	watchdog.join();
	return !timedOut;
}
