#include "checking/StatusPhase.h"

#include "checking/CheckRunHost.h"

const char* statusPhaseTexts[kStatusPhaseCount];
int16 statusPhase = 0;

void InitStatusPhases()
{
	statusPhaseTexts[0] = " ";
	statusPhaseTexts[1] = "Reading Document";
	statusPhaseTexts[2] = "Sorting Document";
	statusPhaseTexts[3] = "Checking Spelling in Document";
	statusPhaseTexts[4] = "Building Word Choices table";
	statusPhaseTexts[5] = "Checking for Duplicates";
	statusPhase = 0;
}

void SetStatusPhase(int16 phase)
{
	if (phase < 0 || phase >= kStatusPhaseCount || phase == statusPhase)
		return;
	CheckRunHost* host = GetCheckRunHost();
	if (statusPhase == 0 && host != nullptr)
		host->OpenStatusWindow();
	statusPhase = phase;
	if (host == nullptr)
		return;
	if (phase != 0)
		host->PostStatusText(statusPhaseTexts[phase]);
	else
		host->CloseStatusWindow();
}
