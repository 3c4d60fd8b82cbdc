#pragma once

// DocumentBlocks: one text being checked (a file, the clipboard, standard
// input), seen as the check run sees a document: numbered blocks read one at
// a time into currentBlockText, and given back in order with their final
// text, so that the text's own bytes come back wherever nothing was replaced.
//
// The text is a TextBoundary (the engine's Mac Roman bytes and the way back).
// A block is a paragraph of the engine text; it ends
//   - after a blank line: two line ends in a row, a line end being LF, CR LF
//     or a CR alone, so "a\n\n", "a\r\n\r\n" and "a\r\r" each end one;
//   - at the first line end after more than 640 bytes;
//   - right after a NUL of the text that is not the block's first byte
//     (NUL_ENDS_BLOCK; with NUL_IS_SPACE a NUL is only a separator, for
//     texts that blank out what is not to be checked with NULs);
//   - in a run of more than 12,000 bytes without a line end, after the last
//     sentence end or else the last space before that many bytes (cut in the
//     middle of a word only when there is none), so that one block's words
//     always fit the run's item table;
//   - at the end of the text.
// Blocks keep their line ends. Its buffer is made as a byte-at-a-time reader
// would grow it: 768 bytes, 64 more each time the count reaches the capacity
// less 4.
//
// Replacements reach the object through NoteReplacement (the run's block
// replace hook, checking/ApplyReplacement.h) before they are made in
// currentBlockText; TakeBlock then gives the block's bytes in the text's own
// encoding. Application thread only; one object per text.

#include <memory>
#include <string>
#include <vector>

#include "checking/TextBoundary.h"
#include "kit/support/SupportDefs.h"

enum NulRule {
	NUL_ENDS_BLOCK,
	NUL_IS_SPACE,
};

class DocumentBlocks {
public:
	// Takes the text from outside.
	explicit DocumentBlocks(std::string source, NulRule nulRule = NUL_ENDS_BLOCK);
	// Reads blocks of `text`, which must outlive the object.
	explicit DocumentBlocks(const TextBoundary& text, NulRule nulRule = NUL_ENDS_BLOCK);
	~DocumentBlocks();

	DocumentBlocks(const DocumentBlocks&) = delete;
	DocumentBlocks& operator=(const DocumentBlocks&) = delete;

	const TextBoundary& Text() const { return *fText; }
	// Bytes of the engine text.
	size_t Length() const { return fText->Engine().size(); }

	// Where the block that begins at engine offset `start` ends.
	size_t BlockEnd(size_t start) const;

	// Reads the block that begins at `start` (at most Length(); at the end it
	// is an empty block) into currentBlockText, replacing what was there, and
	// puts its end in *end. 1, or -5 when the memory cannot be had.
	int16 ReadBlock(size_t start, size_t* end);

	// Told of a replacement in currentBlockText: `replacedLength` bytes at
	// `position` become `replacement`.
	void NoteReplacement(int32 position, const char* replacement, int32 replacedLength);

	// The block read last as currentBlockText now holds it, in the text's own
	// bytes (the byte-order mark, when the block is the first, is not among
	// them); its replacements are kept for Rebuild. True when the bytes differ
	// from the text's. A block is taken once, in order; taking it again
	// replaces what it gave the first time.
	bool TakeBlock(std::string* bytes);

	// Where the engine text of the block read last begins and ends.
	size_t BlockStart() const { return fBlockStart; }
	size_t BlockStop() const { return fBlockEnd; }
	// The end of the last block taken; 0 before the first.
	size_t TakenEnd() const { return fTakenEnd; }
	// Whether a block taken so far differs from the text.
	bool Changed() const { return fChanged; }

	// The whole text with the replacements of every block taken; blocks not
	// yet taken are the text's own.
	bool Rebuild(std::string* out) const;

private:
	bool EditsOfBlock(std::vector<TextBoundary::Edit>* edits) const;

	std::unique_ptr<TextBoundary> fOwned;
	const TextBoundary* fText;
	NulRule fNulRule;
	size_t fBlockStart = 0;
	size_t fBlockEnd = 0;
	// For every byte of currentBlockText the engine offset it came from, -1
	// for a byte a replacement put there; cleared when a replacement did not
	// fit the block as read (the block is then converted whole).
	std::vector<int64> fOrigins;
	bool fOriginsFollowed = false;
	// No replacement noted since the block was read: fOrigins is not made,
	// byte i came from fBlockStart + i.
	bool fOriginsPlain = false;
	// The replacements of the blocks taken, in engine offsets, in order.
	std::vector<TextBoundary::Edit> fEdits;
	size_t fTakenEnd = 0;
	bool fChanged = false;
};
