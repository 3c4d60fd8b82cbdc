#pragma once

// The Skip All / Replace All list of one check run: words to pass silently
// and words to replace without asking. Created at start-up, emptied when
// each run finishes.

// Creates the empty list (at start-up).
void CreateDecisionList();
// Forgets every entry (at the end of a run).
void EmptyDecisionList();

bool RecordSkip(const char* word);
bool RecordReplace(const char* word, const char* replacement);
// True when `question` is on the list; *replacement is the Replace All text,
// or null for a Skip All entry (and when not found).
bool SkipReplaceLookup(const char* question, const char** replacement);
