#include "checking/StatusPhase.h"

#include <algorithm>
#include <cstdint>

#include "checking/CheckRunHost.h"

const char* statusPhaseTexts[kStatusPhaseCount];
int16 statusPhase = 0;
int64 statusProgressNext = 0;

void InitStatusPhases()
{
	statusPhaseTexts[0] = " ";
	statusPhaseTexts[1] = "Reading Document";
	statusPhaseTexts[2] = "Sorting Document";
	statusPhaseTexts[3] = "Checking Spelling in Document";
	statusPhaseTexts[4] = "Building Word Choices table";
	statusPhaseTexts[5] = "Checking for Duplicates";
	statusPhase = 0;
	statusProgressNext = 0;
}

void SetStatusPhase(int16 phase)
{
	if (phase < 0 || phase >= kStatusPhaseCount || phase == statusPhase)
		return;
	CheckRunHost* host = GetCheckRunHost();
	if (statusPhase == 0 && host != nullptr)
		host->OpenStatusWindow();
	statusPhase = phase;
	statusProgressNext = 0;
	if (host == nullptr)
		return;
	if (phase != 0)
		host->PostStatusText(statusPhaseTexts[phase]);
	else
		host->CloseStatusWindow();
}

void ReportStatusProgress(int64 done, int64 total)
{
	CheckRunHost* host = GetCheckRunHost();
	if (host == nullptr || statusPhase == 0 || total < kStatusProgressMinimum) {
		statusProgressNext = INT64_MAX; // nothing to show until the next phase
		return;
	}
	statusProgressNext = done + std::max<int64>(1, total / kStatusProgressSteps);
	host->PostStatusProgress(done, total);
}
