#pragma once

// Where the suggestion generator and the wildcard search deliver their
// candidates. In the program the sink is the spelling dialog's guess list;
// `lxq suggest` and the tests use a GuessCollector (GuessCollector.h), which
// applies the same rules and keeps the rows in memory.
//
// Calls arrive on the thread that runs the search, with DictStoreLock held:
// a sink must not use the dictionary store, and must not take a lock that a
// holder of DictStoreLock may be waiting for other than its own window's.

#include "kit/support/SupportDefs.h"
#include "kit/support/WordBuffer.h"

// A candidate travels in a buffer of this size (255 bytes and a NUL).
constexpr int32 kGuessBufferSize = 256;
typedef WordBuffer<kGuessBufferSize> GuessBuffer;

class GuessSink {
public:
	virtual ~GuessSink() = default;

	// One candidate, Mac Roman, in a buffer that the sink may change (it is
	// the generator's scratch copy). `allCaps`: the questioned word is
	// written in capitals.
	virtual void offerGuess(GuessBuffer& guess, bool allCaps) = 0;

	// GenerateSuggestions calls this before its first candidate, so that
	// the sink can tell afterwards whether this generation added a row.
	virtual void SuggestionsStarting() {}
};
