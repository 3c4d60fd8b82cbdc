#pragma once

// The Skip All / Replace All list of one check run: words to pass silently
// and words to replace without asking, consulted before a word problem is
// shown. Created at start-up, emptied when each run finishes.
//
// Layout of the list (one byte buffer, grown in 100-byte steps; the used
// length stays below 32767):
//   byte 0              0
//   skip entry          's' word 0
//   replace entry       'r' word 0 'n' word 0x01 replacement 0
//   after the entries   0xFF (byte 1 of the empty list)
// Entries follow each other in the dictionary's word order (DictCompare).
//
// Application thread, and the spelling dialog's handlers while the run
// waits for their decision; callers of RecordSkip, RecordReplace and
// SkipReplaceLookup hold DictStoreLock (the order is the store's).

#include "kit/support/SupportDefs.h"

// Set when the list could not grow; cleared only by CreateDecisionList.
extern uint16 decisionListFull;

// Creates the empty list (at start-up; a second call starts afresh).
// FatalProblem 1802 when the memory cannot be had.
void CreateDecisionList();
// Forgets every entry (at the end of a run).
void EmptyDecisionList();
// Frees the list.
void FreeDecisionList();

// Add a skip (replace) entry for `word` while the option byte "QuickSkip"
// ("QuickReplace") is on; nothing for a capitalisation or two-spaces
// problem, or once the list is full. A full list alerts once. Always true.
bool RecordSkip(const char* word);
bool RecordReplace(const char* word, const char* replacement);

// True when `question` is on the list; *replacement is the Replace All text
// (inside the list: valid until the list next changes), or null for a Skip
// All entry (and when not found).
bool SkipReplaceLookup(const char* question, const char** replacement);

// Bytes of the list in use (1 when empty); for tests and diagnostics.
int32 DecisionListUsed();
