// STAND-IN for the spelling pass: finds no problems.

#include "checking/SpellingPass.h"

#include "checking/CheckRun.h"
#include "checking/WordExtraction.h"

void SpellingPass()
{
	checkRun.problemCount = 0;
	ReleaseKeptBlocks();
	itemCount = 0;
}
