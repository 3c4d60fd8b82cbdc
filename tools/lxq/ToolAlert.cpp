#include "tools/lxq/ToolAlert.h"

#include <cstdio>

#include "dictionary/DictHooks.h"
#include "dictionary/DictStore.h"
#include "kit/app/ProgramAlert.h"
#include "kit/support/Autolock.h"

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

int RunToolCommand(int (*command)(int argc, char** argv), int argc, char** argv)
{
	InstallToolAlert();
	BAutolock lock(DictStoreLock);
	try {
		return command(argc, argv);
	} catch (const DictAbandoned&) {
		// The fatal alert is already on standard error and the file closed.
		return 1;
	}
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
