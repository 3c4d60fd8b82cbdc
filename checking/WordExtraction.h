#pragma once

// Word extraction: cuts a block's text into WordItem records in itemTable.
// The block text itself is kept (keptBlocks) until the chunk's spelling pass,
// because the items' texts point into it. Application thread only.

#include "checking/WordItem.h"
#include "kit/support/SupportDefs.h"

// Zero-filled, growable; the record after the last one in use always holds a
// valid text pointer.
extern WordItem* itemTable;
extern int16 itemCount;
extern int16 itemCapacity;

// Block texts handed to ExtractBlockWords, owned until the spelling pass.
extern char** keptBlocks;
extern int32 keptBlockCount;
extern int32 keptBlockCapacity;

// Set by the check run while it reads a chunk.
extern uint8 readingChunk;

// Takes over `text` (allocated with GrowBlock) in every case: it is kept in
// keptBlocks, or freed when it cannot be kept. Appends the block's items.
// False when the table cannot take the block (full, or memory short); the
// items added before the failure stay.
bool ExtractBlockWords(char* text, int16 block);

// Frees every kept block text and empties the list (the array stays).
void ReleaseKeptBlocks();

// Frees the item table and the keptBlocks array, with every kept text.
void ReleaseItemTable();
