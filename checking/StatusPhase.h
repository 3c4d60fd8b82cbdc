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
