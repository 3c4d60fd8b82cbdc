#include "kit/app/ProgramAlert.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "kit/support/MacRoman.h"

namespace {

void WriteAlertToStandardError(const char* text)
{
	fprintf(stderr, "Message: %s\n", text);
}

std::atomic<alert_function> sAlertFunction{WriteAlertToStandardError};

} // namespace

void ShowAlert(const char* text)
{
	const std::string utf8 = MacRomanToUtf8(text != nullptr ? text : "");
	sAlertFunction.load()(utf8.c_str());
}

alert_function SetAlertFunction(alert_function function)
{
	return sAlertFunction.exchange(function != nullptr ? function : WriteAlertToStandardError);
}
