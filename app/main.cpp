// Lexiquette: an interactive spelling and style checker.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>

#include "app/CommandLine.h"
#include "app/DeathException.h"
#include "app/InstanceHandover.h"
#include "app/LexiquetteApp.h"
#include "app/TerminationWatch.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Application.h"
#include "kit/interface/Alert.h"
#include "kit/interface/display/DisplayBackend.h"

int main(int argc, char** argv)
{
	const LaunchRequest request = ParseCommandLine(argc, argv);
	if (!request.error.empty()) {
		fprintf(stderr, "lexiquette: %s\n%s", request.error.c_str(), UsageText().c_str());
		return 2;
	}
	if (request.help) {
		fputs(UsageText().c_str(), stdout);
		return 0;
	}
	if (request.version) {
		printf("Lexiquette %s\n", LXQ_VERSION);
		return 0;
	}
	LaunchLock launchLock;
	switch (HandToRunningInstance(kAppSignature, request)) {
		case HANDOVER_DONE:
			return 0;
		case HANDOVER_FAILED:
			fprintf(stderr, "lexiquette: the Lexiquette that is running does not answer\n");
			return 1;
		case HANDOVER_NONE_RUNNING:
			break;
	}

	const sigset_t signals = TerminationSignals();
	pthread_sigmask(SIG_BLOCK, &signals, nullptr);
	// From here on a signal ends the program in order, also while an alert
	// of the start-up waits for a press.
	WatchTerminationSignals(signals);

	// Without a display there is no dialog to answer: say so and end rather
	// than run on with nothing shown, holding the dictionary open.
	// Opened once the signals are blocked: the display's threads inherit the mask.
	std::string displayError;
	if (DisplayBackend::Open(&displayError) == nullptr) {
		fprintf(stderr, "lexiquette: %s\n", displayError.c_str());
		return 1;
	}
	// The start-up's alerts are shown as alerts, also before the first window.
	InstallAlertRouting();

	LexiquetteApp* app = nullptr;
	try {
		app = new (std::nothrow) LexiquetteApp(kAppSignature);
		// It is in the roster: the next launch finds it.
		launchLock.Release();
		if (app == nullptr)
			return -1;
		if (request.checkClipboard)
			app->CheckClipboardAtStart();
		// A signal that came while the application was being made ends it
		// here: deleting it runs the clean-up that saves the settings.
		if (app->InitStatus() == 0 && ConnectTermination(be_app_messenger))
			app->Run();
		DisconnectTermination();
		delete app;
		return 0;
	} catch (const DeathException&) {
		// A fatal error outside ReadyToRun: the fatal path has shown its
		// alert and run the clean-up already. The application object is in
		// the middle of a message and is not deleted.
		return EXIT_FAILURE;
	}
}
