#include "tools/lxq/Interrupts.h"

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<bool> sSaving{false};
std::atomic<int> sReceived{0};

sigset_t InterruptSignals()
{
	sigset_t signals;
	sigemptyset(&signals);
	for (int each : {SIGTERM, SIGINT, SIGHUP})
		sigaddset(&signals, each);
	return signals;
}

} // namespace

void WatchInterrupts()
{
	const sigset_t signals = InterruptSignals();
	pthread_sigmask(SIG_BLOCK, &signals, nullptr);
	std::thread([signals] {
		for (;;) {
			int received = 0;
			if (sigwait(&signals, &received) != 0)
				return;
			int none = 0;
			if (!sSaving.load() || !sReceived.compare_exchange_strong(none, received))
				_exit(128 + received);
		}
	}).detach();
}

SaveOnInterrupt::SaveOnInterrupt()
{
	sReceived.store(0);
	sSaving.store(true);
}

SaveOnInterrupt::~SaveOnInterrupt()
{
	sSaving.store(false);
}

int SaveOnInterrupt::Signal() const
{
	return sReceived.load();
}
