// STAND-IN for the Skip All / Replace All list: it records nothing.

#include "checking/DecisionList.h"

void CreateDecisionList()
{
}

void EmptyDecisionList()
{
}

bool RecordSkip(const char*)
{
	return true;
}

bool RecordReplace(const char*, const char*)
{
	return true;
}

bool SkipReplaceLookup(const char*, const char** replacement)
{
	if (replacement != nullptr)
		*replacement = nullptr;
	return false;
}
