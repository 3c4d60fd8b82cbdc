#pragma once

// The status window of a check run's long phases (one line of text). The
// check run decides when it opens and closes (checking/StatusPhase.h); these
// run on the application's thread and touch the window only by creating it,
// showing it and posting to it.

void OpenStatReportWindow();
void PostToStatReportWindow(const char* text);
void CloseStatReportWindow();
