#pragma once

// The text of the block read last: NUL-terminated, currentBlockLength bytes
// before the NUL. The text sources allocate it (GrowBlock) on every read and
// release it on write-back; word extraction takes a block over into its kept
// blocks; replacements put a new text in its place. Application thread only.

#include "kit/support/SupportDefs.h"

extern char* currentBlockText;
extern int32 currentBlockLength;
