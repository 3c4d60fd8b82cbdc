#pragma once

// WordItem: one word of a block, or one punctuation finding in it. Positions
// are kept as distances from the end of the block text, so that a
// replacement earlier in the block does not move the later items: an item is
// found again at (current block length - startDistance). The distances are
// 32-bit: a block (the clipboard, a long line of a file) may be longer than
// 32767 bytes. `offset` keeps 15 bits and saturates at 0x7FFF; the order of
// items within a block is by startDistance (ItemsInPositionOrder).

#include "kit/support/SupportDefs.h"

// Problem kinds, the bits of WordItem::kinds.
enum ItemKind : uint32 {
	KIND_DIGIT = 0x1,
	KIND_CAPITALIZE = 0x2,
	KIND_TWO_SPACES = 0x4,
	KIND_SPACE_BEFORE_PUNCT = 0x8,
	KIND_EXTRA_SPACES = 0x10,
	KIND_SPELLING = 0x20,
	KIND_A_BEFORE_VOWEL = 0x40,
	KIND_AN_BEFORE_CONSONANT = 0x80,
	KIND_PROPER_NOUN = 0x100,
};

// WordItem::flags: bits 0-13 the block number, then these.
enum : uint16 {
	ITEM_BLOCK_MASK = 0x3FFF,
	ITEM_CAPITAL = 0x4000,
	ITEM_PROBLEM = 0x8000,
};

// WordItem::offset: bits 0-14 the position in the block, then this.
enum : uint16 {
	ITEM_OFFSET_MASK = 0x7FFF,
	ITEM_REPEATED = 0x8000,
};

// The members are laid out largest first: a table holds one record per word
// of a chunk.
struct WordItem {
	char* text; // points into a kept block text; not owned
	uint32 kinds;
	int32 startDistance;
	int32 endDistance;
	uint16 flags;
	uint16 offset;
	uint8 mark;
	uint8 inTag;
};

inline int16 ItemBlock(const WordItem& item)
{
	return int16(item.flags & ITEM_BLOCK_MASK);
}

// True when a comes before b in the document (block, then place in block).
inline bool ItemsInPositionOrder(const WordItem& a, const WordItem& b)
{
	if (ItemBlock(a) != ItemBlock(b))
		return ItemBlock(a) < ItemBlock(b);
	if (a.startDistance != b.startDistance)
		return a.startDistance > b.startDistance;
	return (a.offset & ITEM_OFFSET_MASK) < (b.offset & ITEM_OFFSET_MASK);
}
