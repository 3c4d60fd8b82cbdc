#include "app/DeathException.h"

#include "app/LexiquetteApp.h"
#include "kit/app/AppDefs.h"
#include "kit/kernel/OS.h"

void AbandonProgram()
{
	LexiquetteApp* app = GetLexiquetteApp();
	if (app != nullptr && app->PostToDialogWindow(B_QUIT_REQUESTED))
		snooze(100000);
	throw DeathException();
}
