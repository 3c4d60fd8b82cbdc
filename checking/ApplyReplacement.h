#pragma once

// Replaces the presented problem's text with `replacement`: in
// currentBlockText for the file and clipboard sources, or through the
// client hook for a Textport source. The item's text points at the problem
// in currentBlockText; the replaced length is presentedSpan (the span the
// presentation decided, which is the question's length for every problem
// whose text the question shows whole). FatalProblem 5 when the new block
// text cannot be had. Application thread; the caller holds DictStoreLock.

#include "kit/support/SupportDefs.h"

struct WordItem;

void ApplyReplacement(const char* replacement, WordItem* item);

// Changes a Textport client's text (and currentBlockText) at `position`
// (bytes from the start of the block text): `replacedLength` bytes become
// `replacement`. Installed by the Textport session; without one a Textport
// replacement changes nothing.
typedef void (*client_replace_hook)(int32 position, const char* replacement, int32 replacedLength);
client_replace_hook SetClientReplaceHook(client_replace_hook hook);

// Told of every replacement made in currentBlockText for the file and
// clipboard sources, just before it is made, with the same arguments (so a
// source can map the final block text back to its own bytes). Null by
// default; returns the previous hook.
client_replace_hook SetBlockReplaceHook(client_replace_hook hook);
