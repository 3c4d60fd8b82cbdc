#pragma once

// The text sources of a check run: the document seen as numbered blocks,
// read one at a time into currentBlockText (checking/BlockText.h) from the
// source named by checkRun.source, and written back when the run is done with
// them. Application thread only.

#include <string>

#include "kit/support/SupportDefs.h"

struct entry_ref;

// The open text file; 0 when none is open.
extern int16 fileHandle;
// The name beside the document for a temporary copy.
extern std::string temporaryPath;

// 1 read, 0 nothing to read, -1 no such block, -5 no memory.
int16 ReadBlock(int16 block);
void WriteBackBlock();
// How far reading has come in the active text: engine bytes read and the
// text's length. False when the source does not know its length (Textport)
// or no text is open.
bool ReadProgress(int64* done, int64* total);
void PassBlock();
void PassRestOfDocument();

// Opens a text file and starts a file check: 0, or -1 after an alert.
int32 OpenDocumentFile(const entry_ref* entry);
// Ends a file check: the checked text replaces the document when the run
// changed it.
void CloseDocument();
// Ends a file check that did not finish (the program quits, or another file
// arrives): what was decided is written, the rest of the file unchanged.
void FinishOpenDocument();
// The close step that runs once per process: closes the file if it is still
// open and saves the dictionary's pending changes.
void RunDocumentCloseStep();
