#pragma once

// The phases of a long check step, shown one line at a time in the status
// window. The window opens with the first non-zero phase and closes at phase
// 0; the window itself belongs to the application (CheckRunHost).
// Application thread only.

#include "kit/support/SupportDefs.h"

constexpr int16 kStatusPhaseCount = 6;

// Filled by InitCheckEngine; index = phase.
extern const char* statusPhaseTexts[kStatusPhaseCount];
// The phase now shown; 0 = none.
extern int16 statusPhase;

void InitStatusPhases();
// Phase 0 to 5; other values are ignored.
void SetStatusPhase(int16 phase);

// How far the phase now shown is: `done` of `total` units of its work
// (bytes read, words checked). A phase of fewer than kStatusProgressMinimum
// units shows no progress; a larger one reaches the host about
// kStatusProgressSteps times, whatever its size. The inline test costs one
// comparison, so a loop may report every word.
constexpr int64 kStatusProgressMinimum = 4096;
constexpr int64 kStatusProgressSteps = 100;
// The next `done` that is reported; set back to 0 with each new phase.
extern int64 statusProgressNext;
void ReportStatusProgress(int64 done, int64 total);
inline void SetStatusProgress(int64 done, int64 total)
{
	if (done >= statusProgressNext)
		ReportStatusProgress(done, total);
}
