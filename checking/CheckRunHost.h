#pragma once

// CheckRunHost: what the check run needs from the program around it. The run
// is a plain state machine of the checking library; the application object
// implements this interface and registers itself with SetCheckRunHost before
// the first pulse. Every operation is called on the application's thread,
// from inside StepCheckRun or a procedure it calls.

#include "kit/support/SupportDefs.h"

class CheckRunHost {
public:
	virtual ~CheckRunHost() = default;

	// The run's state (0 idle ... 9 finish), kept by the application.
	virtual int16 GetRunState() = 0;
	virtual void SetRunState(int16 state) = 0;

	// Block operations of the active text source. ReadBlock gives 1 (a block
	// is in currentBlockText), 0 (nothing to read), -1 (no such block) or -5
	// (no memory). PassBlock and PassRestOfDocument end the program through
	// FatalProblem when a block cannot be read for lack of memory.
	virtual int16 ReadBlock(int16 block) = 0;
	virtual void WriteBackBlock() = 0;
	virtual void PassBlock() = 0;
	virtual void PassRestOfDocument() = 0;

	// Ending a source when its run finishes.
	virtual void CloseDocument() = 0;
	virtual void EndTextportSession() = 0;

	// Posts a message with this code and no fields to the spelling dialog
	// window; nothing happens when there is no dialog.
	virtual void PostToDialog(uint32 what) = 0;

	// The status window of the long phases: opened before the first text is
	// posted, closed (it deletes itself) when the phase goes back to 0.
	virtual void OpenStatusWindow() = 0;
	virtual void PostStatusText(const char* text) = 0;
	virtual void CloseStatusWindow() = 0;
	// How far the phase now shown is (`done` of `total`), posted a bounded
	// number of times per phase; a host without a progress bar ignores it.
	virtual void PostStatusProgress(int64 /*done*/, int64 /*total*/) {}
	// How far reading has come in the document (bytes read of its length);
	// false when the source does not know its length.
	virtual bool GetReadProgress(int64* /*done*/, int64* /*total*/) { return false; }
};

// The host the run talks to; null (the default) makes StepCheckRun do nothing.
void SetCheckRunHost(CheckRunHost* host);
CheckRunHost* GetCheckRunHost();
