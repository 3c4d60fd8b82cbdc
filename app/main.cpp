// Lexiquette: an interactive spelling and style checker.

#include <csignal>
#include <cstdlib>
#include <new>
#include <thread>
#include <unistd.h>

#include "app/DeathException.h"
#include "app/LexiquetteApp.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Application.h"

namespace {

// The signals by which the desktop session or a terminal ends the program.
sigset_t TerminationSignals()
{
	sigset_t signals;
	sigemptyset(&signals);
	for (int each : {SIGTERM, SIGINT, SIGHUP})
		sigaddset(&signals, each);
	return signals;
}

// The first termination signal asks the application to quit, so that the
// normal clean-up saves the dictionary and the settings; a second one, while
// that is still under way, ends the process at once. The signals are blocked
// in every thread (they inherit the mask of the main thread) and taken here.
void WatchTerminationSignals(const sigset_t& signals)
{
	std::thread([signals] {
		bool quitRequested = false;
		for (;;) {
			int received = 0;
			if (sigwait(&signals, &received) != 0)
				return;
			if (quitRequested)
				_exit(128 + received);
			quitRequested = true;
			be_app_messenger.SendMessage(B_QUIT_REQUESTED);
		}
	}).detach();
}

} // namespace

int main()
{
	const sigset_t signals = TerminationSignals();
	pthread_sigmask(SIG_BLOCK, &signals, nullptr);

	LexiquetteApp* app = nullptr;
	try {
		app = new (std::nothrow) LexiquetteApp(kAppSignature);
		if (app == nullptr)
			return -1;
		if (app->InitStatus() == 0) {
			WatchTerminationSignals(signals);
			app->Run();
		}
		delete app;
		return 0;
	} catch (const DeathException&) {
		// A fatal error outside ReadyToRun: the fatal path has shown its
		// alert and run the clean-up already. The application object is in
		// the middle of a message and is not deleted.
		return EXIT_FAILURE;
	}
}
