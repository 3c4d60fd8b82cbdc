#pragma once

// Puts the process's one check run back at rest between tests that drive
// it through the application.

#include "checking/CheckRun.h"

inline void ResetCheckRunFlags()
{
	checkRun.source = DocSource(0);
	checkRun.clipboardCheckRequested = 0;
	checkRun.stopRequested = 0;
	checkRun.waitingForUser = 0;
	checkRun.documentFinished = 0;
	checkRun.documentModified = 0;
}
