#pragma once

// The X11 CLIPBOARD selection behind BClipboard("system").
//
// It has its own connection, a hidden window and a thread of its own (the
// clipboard thread), apart from the display thread, so serving the
// clipboard never waits for a window and a window never waits for the
// clipboard's owner longer than the bound.
//
// Reading asks the owner for TARGETS and then for the best text target
// (UTF8_STRING, text/plain;charset=utf-8, STRING, TEXT), taking large texts
// in INCR steps. Writing takes ownership and keeps answering requests for
// TARGETS, TIMESTAMP, the text targets and SAVE_TARGETS, sending large texts
// in INCR steps, until another program takes the selection. When the program
// ends while it owns the selection, a running clipboard manager is asked to
// keep the text (SAVE_TARGETS on CLIPBOARD_MANAGER).
//
// With the XFixes extension the clipboard thread learns of every change of
// owner and fetches the new text at once, so reading after that needs no
// round trip: asking whether the clipboard holds text each time a menu opens
// is cheap. Without XFixes each read asks the owner.
//
// Every wait for another program is bounded (kAnswerBound for an answer and
// for each INCR step): an owner that answers slowly or never gives an empty
// text, never a hang.
//
// Thread safety: ReadText and WriteText may be called from any thread; they
// hand the work to the clipboard thread and wait for it.

#include <string>

#include "kit/app/Clipboard.h"
#include "kit/support/SupportDefs.h"

class X11Clipboard : public SystemClipboard {
public:
	static constexpr bigtime_t kAnswerBound = 2000000;

	// Connects to $DISPLAY and starts the clipboard thread; null when the
	// server cannot be reached. The clipboard lives as long as the process.
	static X11Clipboard* Connect();

	std::string ReadText() override;
	void WriteText(const std::string& text) override;

	struct State;

private:
	explicit X11Clipboard(State* state) : fState(state) {}

	State* fState; // lives as long as the process, shared with the clipboard thread
};
