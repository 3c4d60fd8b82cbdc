#pragma once

// The bytes of a dictionary file, all numbers big-endian:
//
//   sector 0 (512 bytes)   header: lastPage (2), indexCapacity (2),
//                          dictLanguage (2); the rest unused (zero)
//   pages 0..lastPage      512 bytes each, page p at 512 * (p + 1):
//                          pageUsed (2, 0..510), word stream (510)
//   master index block     at 512 * (lastPage + 2), indexCapacity + 14 bytes:
//                          lastPage copy (2), wordCount (4), lastEntry (2),
//                          keyAreaEnd (2), key area (indexCapacity + 4)
//   page map               (lastPage + 1) signed 16-bit page numbers
//   anything after it is ignored
//
// The key area is a 0 byte, then one entry per page in key order: a 2-byte
// page code, the page's first word, a 0 byte. keyAreaEnd is the offset of
// the last entry's 0 byte. Slots lastEntry + 1..lastPage of the page map
// list the free pages.
//
// Word stream: each word is coded against the one before it (the first
// against the empty word) as literal bytes and a terminator, or as a
// terminator alone that names a suffix from SuffixList:
//   literals  0x01-0x7D themselves, 0x7E escape (next byte as it is),
//             0x7F stands for 0xCA
//   terminator 0x80-0xFF or 0x00: 0x40 first byte upper case; 0x30 suffix
//             selector (no literals only): 00 none, 01 suffix 1, 10 suffix 2,
//             11 suffix 3 + low bits, followed by a continuation byte;
//             0x0F the number of leading bytes the next word shares
//             (in the continuation byte when the selector is 11).
//
// An ExpandedPage is the decoded page: a 0 byte, then every word followed
// by a 0 byte. EncodePage writes what DecodePage reads.

#include "dictionary/CharacterTables.h"
#include "kit/support/SupportDefs.h"

constexpr int32 kSectorSize = 512;
constexpr int32 kPageStreamSize = 510;
constexpr int32 kHeaderSize = 6;
constexpr int32 kIndexFieldsSize = 10;
// The master index block is indexCapacity + this many bytes long.
constexpr int32 kIndexBlockExtra = 14;
constexpr int32 kPagesPerBlock = 4;
constexpr int32 kBlockSize = kSectorSize * kPagesPerBlock;
constexpr int32 kLastPageLimit = 32767;

// One page as the store keeps it in memory: pageUsed in host order.
struct RawPage {
	uint16 pageUsed;
	uint8 stream[kPageStreamSize];
};

// File offset of page p.
inline int64 PageOffset(int32 page)
{
	return int64(kSectorSize) * (page + 1);
}

inline void EncodePageNo(int32 page, uint8* code)
{
	code[0] = uint8(page / 255 + 1);
	code[1] = uint8(page % 255 + 1);
}

inline int32 DecodePageNo(const uint8* code)
{
	return (int32(code[0]) - 1) * 255 + (int32(code[1]) - 1);
}

// The header: the first kSize bytes of sector 0.
struct DictHeader {
	static constexpr int32 kSize = kHeaderSize;

	int32 lastPage = 0;
	int32 indexCapacity = 0;
	int16 dictLanguage = 1;

	// Reads kSize bytes (EncodeTo writes them).
	static DictHeader DecodeFrom(const uint8* bytes);
	void EncodeTo(uint8* bytes) const;
};

// The fields that open the master index block, before its key area.
struct DictIndexFields {
	static constexpr int32 kSize = kIndexFieldsSize;

	int32 lastPage = 0; // the copy of the header's
	uint32 wordCount = 0;
	int32 lastEntry = -1;
	int32 keyAreaEnd = 0;

	// Reads kSize bytes (EncodeTo writes them).
	static DictIndexFields DecodeFrom(const uint8* bytes);
	void EncodeTo(uint8* bytes) const;
};

// The page map: `count` signed 16-bit page numbers, 2 * count bytes.
void DecodePageMap(const uint8* bytes, int32 count, int16* map);
void EncodePageMap(const int16* map, int32 count, uint8* bytes);

// Converts a page between file layout (pageUsed big-endian) and RawPage.
void PageFromFile(const uint8* file, RawPage* page);
void PageToFile(const RawPage& page, uint8* file);

// Decodes the page's word stream into `text` (an ExpandedPage), growing it
// with GrowBlock (failure: FatalProblem 817). Reads at most 510 stream
// bytes whatever pageUsed says; a stream that ends inside a word ends
// there, and the cut word is dropped. Returns the number of words; sets
// `length` to the bytes written, the leading 0 included.
int16 DecodePage(const RawPage& page, char*& text, int32& capacity, int32& length);

constexpr int32 kMaxSharedPrefix = 15;
// The longest decoded word: a shared prefix, a whole stream of literals, a suffix.
constexpr int32 kMaxDecodedWord = kMaxSharedPrefix + kPageStreamSize + kSuffixLength;

// A word stream being written one word at a time into `page`, which starts
// zeroed where the stream will not reach.
struct PageStream {
	explicit PageStream(RawPage* into) : page(into) {}

	RawPage* page;
	int32 used = 0; // stream bytes written; page->pageUsed is left alone
	uint8 previous[kMaxDecodedWord + 1] = {};
	int32 previousLength = 0;
};

// Appends word[0..wordLength) as EncodePage would after the words already
// written. False, with the stream unchanged, when the word is too long, or
// would take the stream to 509 bytes or more, or past `limit` bytes.
bool EncodeNextWord(PageStream& stream, const uint8* word, int32 wordLength, int32 limit);

// Encodes the ExpandedPage text[0..length) into `page`. Returns 0 when every
// word fits, else the offset of the first word that did not.
int32 EncodePage(const char* text, int32 length, RawPage* page);
