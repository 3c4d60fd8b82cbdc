#pragma once

// TextBoundary: one text from outside the program (a file, the clipboard, a
// client's text, standard input) as the engine sees it, with the way back.
//
// The engine works on Mac Roman bytes. A source that is valid UTF-8 becomes
// one engine byte per character: every character Mac Roman has is its byte
// (curly quotes, dashes, the ellipsis, the accented Latin letters; a letter
// followed by one combining accent that Mac Roman has composed is that
// letter), and every other character (emoji, CJK, most of Unicode, a base
// letter with accents Mac Roman cannot compose, NUL) is kForeignByte, which
// word extraction treats as a separator and no punctuation check looks at.
// A leading UTF-8 byte-order mark is left out of the engine text. A source
// that is not valid UTF-8 is taken as Mac Roman, byte for byte (NUL again
// as kForeignByte). Line ends (LF, CR LF, CR) pass unchanged.
//
// Every engine byte remembers the source bytes it came from, so positions
// map both ways and Rebuild gives back the source exactly where the engine
// text was not replaced. Not thread-safe; one owner at a time.

#include <string>
#include <string_view>
#include <vector>

#include "kit/support/SupportDefs.h"

// The engine byte of a character Mac Roman lacks (ASCII SUB).
constexpr char kForeignByte = 0x1A;

class TextBoundary {
public:
	enum SourceEncoding {
		SOURCE_UTF8,
		SOURCE_MAC_ROMAN, // not valid UTF-8: taken as Mac Roman bytes
	};

	// One replacement of engine text: `length` bytes at `start` (offsets in
	// the engine text as it came in) become `text` (Mac Roman bytes).
	struct Edit {
		size_t start = 0;
		size_t length = 0;
		std::string text;
	};

	// A place in the source: line and column from 1, the column counted in
	// characters (UTF-8 characters, or bytes of a Mac Roman source).
	struct Place {
		size_t line = 1;
		size_t column = 1;
	};

	explicit TextBoundary(std::string source);
	// A source read as `encoding`: SOURCE_MAC_ROMAN takes it byte for byte
	// even where it is valid UTF-8 (a source that was not, changed by
	// Rebuild, stays what it was); SOURCE_UTF8 is the constructor above.
	TextBoundary(std::string source, SourceEncoding encoding);

	SourceEncoding Encoding() const { return fEncoding; }
	const std::string& Source() const { return fSource; }
	// The engine text (Mac Roman; never holds a NUL byte).
	const std::string& Engine() const { return fEngine; }

	// The source offset where engine byte `engineOffset` begins; the
	// engine's length maps to the source's length.
	size_t SourceOffset(size_t engineOffset) const;
	// The engine byte whose source bytes hold `sourceOffset` (the byte-order
	// mark maps to 0; the source's length to the engine's length).
	size_t EngineOffset(size_t sourceOffset) const;

	// The source text of engine bytes [start, end), in UTF-8.
	std::string SourceText(size_t start, size_t end) const;

	// Where source byte `sourceOffset` lies.
	Place Locate(size_t sourceOffset) const;

	// The source with `edits` applied, in its own encoding: bytes outside the
	// edits are the source's own. A kForeignByte in an edit's text stands for
	// the next foreign character of the range it replaces (so an edit that
	// keeps one keeps it exactly); past those it is written as itself.
	// False (`out` untouched) when the edits overlap, are out of order or
	// reach past the engine text.
	bool Rebuild(const std::vector<Edit>& edits, std::string* out) const;

	// The same for engine bytes [start, end) alone: their source bytes with
	// `edits` (each inside the range) applied. The bytes before the first
	// engine byte (a byte-order mark) belong to no range; the range that ends
	// at the engine's end takes the source to its end.
	bool RebuildRange(size_t start, size_t end, const std::vector<Edit>& edits, std::string* out) const;

private:
	void ReadUtf8(size_t from);
	void ReadMacRoman();
	// Source offsets [from, to) as the starts of as many engine bytes.
	void AppendStarts(size_t from, size_t to);
	// `offset` as the start of the next engine byte (or, last, the end).
	void AppendStart(uint32 offset);
	// The source offset where engine byte `i` begins (i up to the engine's
	// length, which maps to the source's length).
	uint32 StartOf(size_t i) const
	{
		return fFullStarts ? fStarts[i] : fStartBases[i / kStartBlock] + fStartSteps[i];
	}
	void AppendEngineText(std::string_view macRoman, size_t start, size_t end,
		std::string* out) const;

	std::string fSource;
	SourceEncoding fEncoding = SOURCE_UTF8;
	std::string fEngine;
	// The source offset of each engine byte, and one more entry, the
	// source's length, after the last: for every kStartBlock engine bytes
	// the offset of the first, and for each byte how far it lies past that
	// (a byte each instead of four). When a distance does not fit a byte
	// (long runs of combining accents), fStarts holds every offset instead.
	// 32-bit: a text of 4 GB or more is refused (std::bad_alloc).
	static constexpr size_t kStartBlock = 32;
	std::vector<uint32> fStartBases;
	std::vector<uint8> fStartSteps;
	std::vector<uint32> fStarts;
	bool fFullStarts = false;
	size_t fStartCount = 0;
	// Source offsets where lines begin after the first; made on first use.
	mutable std::vector<size_t> fLineStarts;
	mutable bool fLinesKnown = false;
};
