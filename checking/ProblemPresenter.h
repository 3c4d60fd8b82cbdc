#pragma once

// Presenting one problem item, in two halves.
//
// DecideProblem is the judgement: under the current options, whether the
// item is asked about at all, what the question is, where it lies in the
// block text, which correction is offered and whether the Skip All /
// Replace All list answers it already. It touches no window.
//
// PresentProblem is what the check run calls: it decides, then either
// answers without asking (clearing checkRun.waitingForUser, with
// checkRun.chosenReplacement set for a Replace All entry) or hands the
// decision to the show hook, which puts it on screen and leaves
// waitingForUser set. The spelling dialog installs the hook; the default
// shows nothing (and so leaves the run waiting for a decision).
//
// Application thread; the caller holds DictStoreLock.

#include "checking/CheckRun.h"
#include "kit/support/SupportDefs.h"

struct WordItem;

enum ProblemOutcome : int16 {
	PROBLEM_SKIP = 0, // nothing to ask: passed silently
	PROBLEM_REPLACE_ALL = 1, // answered by the Replace All list
	PROBLEM_SHOW = 2, // to be shown to the user
};

// What is to be shown for one problem. Texts are Mac Roman bytes.
struct ProblemDecision {
	ProblemOutcome outcome = PROBLEM_SKIP;
	int16 block = 0;
	// "errType" and "isDouble" of the problem message: the item's kinds
	// (low 16 bits) and its ITEM_REPEATED bit (0x8000) or 0.
	int16 errType = 0;
	int16 isDouble = 0;
	// The guess list is wanted (else the dictionary view).
	bool wantGuesses = false;
	// The question (also copied into the caller's question buffer).
	WordText question;
	// The problem's span in the block text: [start, end) as byte offsets.
	int32 start = 0;
	int32 end = 0;
	// The correction offered in the dictionary view, when hasCorrection.
	bool hasCorrection = false;
	WordText correction;
	// PROBLEM_REPLACE_ALL: the list's replacement (inside the list).
	const char* replacement = nullptr;
	// "CheckPCap" is on and the item is a capitalisation problem: candidates
	// offered after the suggestions are made are to be capitalized (the
	// show hook sets capitalFlag to ITEM_CAPITAL).
	bool capitalizeGuesses = false;
	// The dictionary accepts additions (the Add Word button is enabled).
	bool addWordAllowed = false;
};

// Steps 1 to 5 of presenting: see above. `blockText` is the current block
// text (NUL-terminated); `question`, when not null, receives the question.
// Points the item's text at the problem in blockText (for a shown or
// replaced problem) and remembers the item as presentedItem. Sets
// capitalFlag as the question word's own (CheckWord reads it).
ProblemDecision DecideProblem(char* blockText, WordItem* item, int16 block, WordText* question);

// The check run's call: clears chosenReplacement, decides, and answers or
// shows.
void PresentProblem(char* blockText, WordItem* item, int16 block, WordText* question);

// Puts a PROBLEM_SHOW decision on screen (the spelling dialog). Called on the
// application thread with DictStoreLock held; the decision is valid only
// during the call.
typedef void (*problem_show_hook)(const ProblemDecision& decision);
// Installs `hook` (null restores the default, which shows nothing) and
// returns the previous one.
problem_show_hook SetProblemShowHook(problem_show_hook hook);

// The item presented last (its kinds decide what Skip All may record), and
// the length of block text that a replacement of it takes out. Null and 0
// before the first presentation.
extern WordItem* presentedItem;
extern int32 presentedSpan;
