#include "app/TerminationWatch.h"

#include <mutex>
#include <thread>
#include <unistd.h>

#include "app/PromptPanel.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Alert.h"

namespace {

// sTargetLock guards the two below; nothing else is locked while it is held.
std::mutex sTargetLock;
bool sRequested = false;
BMessenger sTarget;

} // namespace

sigset_t TerminationSignals()
{
	sigset_t signals;
	sigemptyset(&signals);
	for (int each : {SIGTERM, SIGINT, SIGHUP})
		sigaddset(&signals, each);
	return signals;
}

void WatchTerminationSignals(const sigset_t& signals)
{
	std::thread([signals] {
		bool requested = false;
		for (;;) {
			int received = 0;
			if (sigwait(&signals, &received) != 0)
				return;
			if (requested)
				_exit(128 + received);
			requested = true;
			RequestTermination();
		}
	}).detach();
}

void RequestTermination()
{
	BMessenger target;
	{
		std::lock_guard<std::mutex> lock(sTargetLock);
		sRequested = true;
		target = sTarget;
	}
	// An alert on the application's thread holds up the quit until it ends.
	BAlert::EndAll();
	CancelModalFilePanels();
	if (target.IsValid())
		target.SendMessage(B_QUIT_REQUESTED);
}

bool ConnectTermination(const BMessenger& app)
{
	std::lock_guard<std::mutex> lock(sTargetLock);
	if (sRequested)
		return false;
	sTarget = app;
	return true;
}

void DisconnectTermination()
{
	std::lock_guard<std::mutex> lock(sTargetLock);
	sRequested = false;
	sTarget = BMessenger();
}
