#pragma once

// Names of problem kinds as the user reads them, and the options by name.

#include "checking/OptionFlags.h"
#include "kit/support/SupportDefs.h"

// The kind of a presented problem ("errType" and "isDouble" of the problem
// message) as the spelling dialog's "Possible Error" field shows it.
const char* ProblemKindText(int16 errType, int16 isDouble);

// The options record's fields by their stored names, in stored order.
struct OptionName {
	const char* name;
	uint8 OptionFlags::*flag;
};
constexpr int kOptionNameCount = 18;
extern const OptionName kOptionNames[kOptionNameCount];

// The field of `name` (exactly as stored, case-sensitive), or null.
uint8 OptionFlags::*FindOption(const char* name);
