#pragma once

// Word extraction: cuts a block's text into WordItem records in itemTable,
// one per word and one per punctuation finding. The block text itself is
// kept (keptBlocks) until the chunk's spelling pass, because the words are
// written in place into it and the items' texts point there.
//
// Text is Mac Roman bytes: below 0x80 the POSIX classes, from 0x80 up the
// accented letters and typographic marks listed in WordExtraction.cpp.
// Application thread only.

#include "checking/WordItem.h"
#include "kit/support/SupportDefs.h"

// Zero-filled, growable (GrowBlock); the record after the last one in use
// always holds a valid text pointer (the record extraction prepared last)
// while the table has room for it.
extern WordItem* itemTable;
extern int16 itemCount;
extern int16 itemCapacity;

// Block texts handed to ExtractBlockWords, owned until the spelling pass.
extern char** keptBlocks;
extern int32 keptBlockCount;
extern int32 keptBlockCapacity;

// Set by the check run while it reads a chunk: NextWord then turns the
// typographic apostrophe 0xD5 into "'" in the text it scans.
extern uint8 readingChunk;

// HTML state of the scanner: inTag is set when NextWord skips a "<" and
// cleared when a word ends at ">", which also sets tagJustClosed.
extern uint8 inTag;
extern uint8 tagJustClosed;

// Words keep at most this many bytes of their text; the rest is skipped.
constexpr int32 kMaxWordBytes = 51;

// The limit on the table's growth within one block (records), and the
// table's absolute limit.
constexpr int32 kBlockGrowthLimit = 8000;
constexpr int32 kMaxItemCapacity = 32000;

// What NextWord found besides the word itself.
struct NextWordInfo {
	uint16 capital = 0; // ITEM_CAPITAL when the word began with a capital
	bool digit = false; // the word holds an ASCII digit
	int32 skippedUnitSeparators = 0; // 0x1F bytes stepped over inside it
	int32 lengthInText = 0; // bytes of the word in the text, all counted
	uint8 lastByte = 0; // the word's last byte in the text
	bool endedAtEnd = false; // the word ended at the text's NUL
};

// Skips to the next word at `cursor`, copies it (at most kMaxWordBytes
// bytes, NUL-terminated, an ASCII first letter lowercased) to `output`,
// which needs kMaxWordBytes + 1 bytes, and advances the cursor past the
// byte that ended the word. `output` may be the cursor itself: the word is
// then written in place, never ahead of the bytes still to be read. `extra`
// is one more byte that continues a word (the program passes the comma).
// False, with the cursor and output untouched, when no word is left.
bool NextWord(char*& cursor, char* output, char extra, NextWordInfo* info = nullptr);

// True when the word at or after `offset` of `text` (an untouched copy of
// the block) is lower-case and starts the block or follows ". ", "? " or
// "! " (with any number of spaces).
bool NeedsCapital(const char* text, int32 offset);

// Takes over `text` (NUL-terminated, allocated with GrowBlock) in every
// case: it is kept in keptBlocks, or freed when it cannot be kept. Appends
// the block's items. False when the table cannot take the block (full, or
// memory short); the items added before the failure stay. A block that
// starts with an empty table is never refused for the table's limits: its
// items beyond them are left out instead.
bool ExtractBlockWords(char* text, int16 block);

// Drops the items of a block that is given back (the last block appended):
// it is read and extracted again as the first block of the next chunk, and
// its problems would otherwise be presented twice.
void DropItemsOfBlock(int16 block);

// Frees every kept block text and empties the list (the array stays).
void ReleaseKeptBlocks();

// Frees the item table and the keptBlocks array, with every kept text.
void ReleaseItemTable();
