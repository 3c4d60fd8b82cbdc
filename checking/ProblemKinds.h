#pragma once

// Names of problem kinds as the user reads them.

#include "kit/support/SupportDefs.h"

// The kind of a presented problem ("errType" and "isDouble" of the problem
// message) as the spelling dialog's "Possible Error" field shows it.
const char* ProblemKindText(int16 errType, int16 isDouble);
