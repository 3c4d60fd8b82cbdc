#pragma once

// Presents one problem item: decides whether it is shown under the current
// options, rebuilds its text into `question` from the block text, points the
// item's text at the problem and tells the spelling dialog what to show.
// Returns with checkRun.waitingForUser still set when the user is asked, or
// cleared when nothing needs asking (then checkRun.chosenReplacement may hold
// a Replace All replacement). The caller holds DictStoreLock.

#include "kit/support/SupportDefs.h"

struct WordItem;

void PresentProblem(const char* blockText, WordItem* item, int16 block, char* question);
