// Lexiquette: an interactive spelling and style checker.

#include <cstdlib>
#include <new>

#include "app/DeathException.h"
#include "app/LexiquetteApp.h"

int main()
{
	LexiquetteApp* app = nullptr;
	try {
		app = new (std::nothrow) LexiquetteApp(kAppSignature);
		if (app == nullptr)
			return -1;
		if (app->InitStatus() == 0)
			app->Run();
		delete app;
		return 0;
	} catch (const DeathException&) {
		// A fatal error outside ReadyToRun: the fatal path has shown its
		// alert and run the clean-up already. The application object is in
		// the middle of a message and is not deleted.
		return EXIT_FAILURE;
	}
}
