// STAND-IN for the status window, until the kit has windows: nothing is
// shown.

#include "app/StatusWindow.h"

void OpenStatReportWindow()
{
}

void PostToStatReportWindow(const char*)
{
}

void CloseStatReportWindow()
{
}
