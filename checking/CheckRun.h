#pragma once

// The check run: one pulse-driven walk over one document, from its first
// block to its last. The application calls StepCheckRun on every pulse; each
// call performs one step of a ten-state machine (the state is the
// application's runState, reached through CheckRunHost):
//
//   0 idle            starts a run when a clipboard check was requested
//   1 start           resets the run
//   2 read chunk      reads, extracts and checks a chunk of blocks, or
//                     finishes the run once the document is finished
//   3 next problem    passes blocks without problems and loads the block of
//                     the next problem, or ends the chunk
//   4 present         shows the next problem of the block, or leaves it
//   5 wait            waits until the spelling dialog clears waitingForUser
//   6 apply           applies the decision
//   7 leave block     writes the block back
//   8 end of chunk    passes the rest of the chunk and saves the dictionary
//   9 finish          ends the source, resets the dialog and the run
//
// Threads: everything runs on the application's thread, except that the
// spelling dialog's thread sets `chosenReplacement` and then clears
// `waitingForUser` (the last change of each of its handlers), and calls
// RequestClipboardCheck; those fields are atomic so that the run sees the
// replacement that came with the decision.

#include <atomic>

#include "kit/support/SupportDefs.h"
#include "kit/support/WordBuffer.h"

enum DocSource : int16 {
	SOURCE_FILE = 1,
	SOURCE_CLIPBOARD = 2,
	SOURCE_TEXTPORT = 3,
};

// Message codes the run sends to the spelling dialog.
enum : uint32 {
	MSG_RESET_DIALOG = 3001,
};

// Words, questions and replacements pass between the run and the dialog in
// buffers of this size (255 characters and a NUL).
constexpr int32 kWordBufferSize = 256;
typedef WordBuffer<kWordBufferSize> WordText;

struct CheckRun {
	std::atomic<DocSource> source{DocSource(0)};
	// Set by the check-clipboard request; cleared when the clipboard has been
	// written back, and at the latest when the run finishes.
	std::atomic<uint16> clipboardCheckRequested{0};
	uint16 stopRequested = 0;
	uint8 documentFinished = 0;
	std::atomic<uint16> waitingForUser{0};
	// Borrowed: the dialog's or the Replace All list's text; must stay valid
	// until the next step, which copies it into pendingReplacement.
	std::atomic<const char*> chosenReplacement{nullptr};
	// Null, or the run's own copy of the replacement being applied.
	const char* pendingReplacement = nullptr;
	int16 problemIndex = 0;
	int16 problemCount = 0;
	int16 currentBlock = 0;
	int16 outputBlock = 0;
	int16 lastBlockRead = 0;
	uint16 documentModified = 0;
	int32 readPosition = 0;
	int32 chunkStart = 0;
	uint16 runFinishedOnce = 0;
};

// The one check run of the process.
extern CheckRun checkRun;

// Receives the text of the presented problem; its length is the length of
// text that a replacement takes out.
extern WordText questionBuffer;

// Called once by the application's constructor, before any run: fills the
// status phase texts, puts the dictionary store in its closed state and
// creates the empty Skip All / Replace All list.
void InitCheckEngine();

// One step of the run; called on every pulse.
void StepCheckRun();

// The spelling dialog's Done and a withdrawn Textport request: the run stops
// at its next decision point.
void RequestStop();
