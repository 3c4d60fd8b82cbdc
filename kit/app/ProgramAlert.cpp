#include "kit/app/ProgramAlert.h"

#include <atomic>
#include <cstdio>

namespace {

void WriteAlertToStandardError(const char* text)
{
	fprintf(stderr, "Message: %s\n", text);
}

std::atomic<alert_function> sAlertFunction{WriteAlertToStandardError};

} // namespace

void ShowAlert(const char* text)
{
	sAlertFunction.load()(text != nullptr ? text : "");
}

alert_function SetAlertFunction(alert_function function)
{
	return sAlertFunction.exchange(function != nullptr ? function : WriteAlertToStandardError);
}
