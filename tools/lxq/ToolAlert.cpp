#include "tools/lxq/ToolAlert.h"

#include <cstdio>

#include "kit/app/ProgramAlert.h"

namespace {

bool sHoldAlerts = false;
std::vector<std::string> sHeldAlerts;

void ToolAlert(const char* text)
{
	if (sHoldAlerts)
		sHeldAlerts.push_back(OneLine(text));
	else
		fprintf(stderr, "lxq: %s\n", OneLine(text).c_str());
}

} // namespace

void InstallToolAlert()
{
	SetAlertFunction(ToolAlert);
}

void HoldToolAlerts()
{
	sHoldAlerts = true;
	sHeldAlerts.clear();
}

std::vector<std::string> ReleaseToolAlerts()
{
	sHoldAlerts = false;
	std::vector<std::string> held;
	held.swap(sHeldAlerts);
	return held;
}

std::string OneLine(const char* text)
{
	std::string line;
	bool space = false;
	for (const char* c = text; *c != '\0'; c++) {
		if (*c == '\r' || *c == '\n') {
			space = true;
			continue;
		}
		if (space && !line.empty() && line.back() != ' ')
			line += ' ';
		space = false;
		if (*c == ' ' && !line.empty() && line.back() == ' ')
			continue;
		line += *c;
	}
	return line;
}
