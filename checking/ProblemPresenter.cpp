// STAND-IN for presenting problems: nothing is ever asked.

#include "checking/ProblemPresenter.h"

#include "checking/CheckRun.h"

void PresentProblem(const char*, WordItem*, int16, char* question)
{
	checkRun.chosenReplacement = nullptr;
	if (question != nullptr)
		question[0] = '\0';
	checkRun.waitingForUser = 0;
}
