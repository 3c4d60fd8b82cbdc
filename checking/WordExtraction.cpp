#include "checking/WordExtraction.h"

#include <cstring>
#include <initializer_list>

#include "checking/OptionFlags.h"
#include "checking/StatusPhase.h"
#include "dictionary/DictMemory.h"

WordItem* itemTable = nullptr;
int16 itemCount = 0;
int16 itemCapacity = 0;

char** keptBlocks = nullptr;
int32 keptBlockCount = 0;
int32 keptBlockCapacity = 0;

uint8 readingChunk = 0;
uint8 inTag = 0;
uint8 tagJustClosed = 0;

namespace {

// Byte classes of the scanner, indexed by byte.
enum : uint8 {
	CLASS_WORD_START = 0x1,
	CLASS_CONTINUES = 0x2, // continues a word besides the word-start bytes
	CLASS_UPPER = 0x4,
};

struct ByteClasses {
	uint8 of[256] = {};

	ByteClasses()
	{
		for (int b = 'a'; b <= 'z'; b++)
			of[b] |= CLASS_WORD_START;
		for (int b = 'A'; b <= 'Z'; b++)
			of[b] |= CLASS_WORD_START | CLASS_UPPER;
		for (int b = '0'; b <= '9'; b++)
			of[b] |= CLASS_WORD_START;
		for (int b = 0x80; b <= 0x9F; b++)
			of[b] |= CLASS_WORD_START;
		for (int b : {0xA7, 0xAE, 0xAF, 0xBE, 0xBF, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF})
			of[b] |= CLASS_WORD_START;
		// The accented capitals and y-diaeresis are letters too: without
		// them "NA\xECVE" would be cut in two.
		for (int b : {0xD8, 0xD9, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF1, 0xF2, 0xF3, 0xF4})
			of[b] |= CLASS_WORD_START;
		for (int b : {int('.'), int('\''), int(';'), int('"'), 0xCA, 0xD5})
			of[b] |= CLASS_CONTINUES;
		for (int b : {0x80, 0x81, 0x83, 0x85, 0x86, 0xAE, 0xCB, 0xF1, 0xF2, 0xF3, 0xF4})
			of[b] |= CLASS_UPPER;
		for (int b = 0xE5; b <= 0xEF; b++)
			of[b] |= CLASS_UPPER;
	}
};

const ByteClasses sClasses;

constexpr uint8 kUnitSeparator = 0x1F;
constexpr uint8 kCurlyApostrophe = 0xD5;
constexpr int32 kTableStep = 400;
constexpr int32 kKeptBlockStep = 100;

inline bool IsWordStart(uint8 b)
{
	return (sClasses.of[b] & CLASS_WORD_START) != 0;
}

inline bool IsUpperLetter(uint8 b)
{
	return (sClasses.of[b] & CLASS_UPPER) != 0;
}

inline bool IsAsciiLower(uint8 b)
{
	return b >= 'a' && b <= 'z';
}

inline bool IsDigit(uint8 b)
{
	return b >= '0' && b <= '9';
}

// Whether the byte at p continues the word that p follows.
inline bool ContinuesWord(const char* p, char extra)
{
	uint8 b = uint8(*p);
	if ((sClasses.of[b] & (CLASS_WORD_START | CLASS_CONTINUES)) != 0)
		return true;
	if (b == '-')
		return !options.CheckHyph && p[1] != '-';
	return b != 0 && b == uint8(extra);
}

inline bool IsSentenceEnd(uint8 b)
{
	return b == '.' || b == '?' || b == '!';
}

inline bool IsSpaceBeforePunctMark(uint8 b)
{
	return b != 0 && strchr("!,.:;?", b) != nullptr;
}

inline bool IsVowel(uint8 b)
{
	return b != 0 && strchr("AEIOUaeiou", b) != nullptr;
}

bool KeepBlock(char* text)
{
	if (keptBlockCount == keptBlockCapacity) {
		int32 size = keptBlockCapacity * int32(sizeof(char*));
		if (!GrowBlock(keptBlocks, size, kKeptBlockStep * int32(sizeof(char*))))
			return false;
		keptBlockCapacity += kKeptBlockStep;
	}
	keptBlocks[keptBlockCount++] = text;
	return true;
}

bool GrowTable(int32 records)
{
	int32 size = itemCapacity * int32(sizeof(WordItem));
	if (!GrowBlock(itemTable, size, records * int32(sizeof(WordItem))))
		return false;
	itemCapacity = int16(itemCapacity + records);
	return true;
}

enum class Room {
	kOk, // the record after the last one exists
	kStop, // the table is at its absolute limit: take no more of this block
	kFail, // the block cannot be taken
};

// Called after each record is added. `lenient`: the block started with an
// empty table, so giving it back would only bring it back to an empty table
// again; it is cut short at the table's limit instead.
Room AfterRecordAdded(int32 wordsTaken, bool lenient)
{
	if (itemCount < itemCapacity)
		return Room::kOk;
	const int32 oldCapacity = itemCapacity;
	int32 delta = itemCount + kTableStep;
	if (lenient) {
		if (oldCapacity + delta > kMaxItemCapacity)
			delta = kMaxItemCapacity - oldCapacity;
		if (delta <= 0) {
			// Keep the last record as the one after the last in use.
			itemCount -= 1;
			return Room::kStop;
		}
	} else if (oldCapacity + wordsTaken + kTableStep > kBlockGrowthLimit
		|| oldCapacity + delta > kMaxItemCapacity) {
		return Room::kFail;
	}
	return GrowTable(delta) ? Room::kOk : Room::kFail;
}

// Steps over the rest of the word whose first byte is at p, as NextWord
// reads it (the apostrophe written as it writes it), and returns where the
// byte that ended it is.
inline char* SkipWordBody(char* p, char extra)
{
	for (;;) {
		p++;
		while (uint8(*p) == kUnitSeparator)
			p++;
		if (uint8(*p) == kCurlyApostrophe && readingChunk)
			*p = '\'';
		if (!ContinuesWord(p, extra))
			return p;
	}
}

// The words NextWord finds in the text (at most kMaxItemCapacity; it is
// asked for one more), with the same effects on the text and the HTML
// state, without copying them.
int32 CountWords(char* text)
{
	char* p = text;
	int32 words = 0;
	for (;;) {
		while (!IsWordStart(uint8(*p))) {
			if (*p == '\0')
				return words;
			if (*p == '<')
				inTag = 1;
			p++;
		}
		p = SkipWordBody(p, ',');
		if (*p == '>') {
			inTag = 0;
			tagJustClosed = 1;
		}
		if (*p != '\0')
			p++;
		if (words >= kMaxItemCapacity)
			return words;
		words++;
	}
}

// Room for the block's words and a few findings before they are made.
bool ReserveForBlock(int32 words, bool lenient)
{
	if (itemCount + words + 25 < itemCapacity)
		return true;
	int32 delta = words + kTableStep;
	if (itemCapacity + delta > kMaxItemCapacity) {
		if (!lenient)
			return false;
		delta = kMaxItemCapacity - itemCapacity;
	}
	return delta <= 0 || GrowTable(delta);
}

struct BlockScan {
	char* text;
	int32 length;
	int16 block;
	bool lenient;
};

// Adds one punctuation finding at p.
Room AddFinding(const BlockScan& scan, int32 p, uint32 kind, uint8 mark)
{
	WordItem& item = itemTable[itemCount];
	item = WordItem{};
	item.flags = uint16(scan.block | ITEM_PROBLEM);
	item.text = scan.text + p;
	item.offset = uint16(p < ITEM_OFFSET_MASK ? p : ITEM_OFFSET_MASK);
	item.kinds = kind;
	item.mark = mark;
	item.startDistance = scan.length - p;
	item.endDistance = item.startDistance - (kind == KIND_A_BEFORE_VOWEL ? 1 : 2);
	itemCount += 1;
	return AfterRecordAdded(0, scan.lenient);
}

// The byte after the spaces that follow position p.
uint8 AfterSpaces(const char* text, int32 p)
{
	while (text[p] == ' ')
		p++;
	return uint8(text[p]);
}

// Where the block's first byte that is no line end lies. A blank line that
// ends a paragraph goes to the next block when the paragraph's block was
// cut at its last line; the word after it still starts the block, as it
// does where a run begins at that paragraph.
int32 FirstOtherThanLineEnds(const char* text, int32 length)
{
	int32 p = 0;
	while (p < length && (text[p] == '\n' || text[p] == '\r'))
		p++;
	return p;
}

bool FollowsSpaceOrStarts(const char* text, int32 p, int32 blockStart)
{
	return p == blockStart || (p > 0 && text[p - 1] == ' ');
}

// Each finding kind is one scan over the whole block, in a fixed order.
Room ScanFindings(const BlockScan& scan)
{
	const char* t = scan.text;
	const int32 n = scan.length;
	const int32 start = FirstOtherThanLineEnds(t, n);
	Room room = Room::kOk;
	auto add = [&](int32 p, uint32 kind, uint8 mark) {
		room = AddFinding(scan, p, kind, mark);
		return room == Room::kOk;
	};

	if (options.Check2Space) {
		for (int32 p = 0; p + 1 < n; p++) {
			if (t[p] == ' ' && t[p + 1] == ' ' && (p == 0 || !IsSpaceBeforePunctMark(uint8(t[p - 1])))) {
				if (!add(p, KIND_EXTRA_SPACES, 0))
					return room;
			}
		}
	}
	if (options.CheckAn) {
		for (int32 p = 0; p + 1 < n; p++) {
			if ((t[p] == 'a' || t[p] == 'A') && t[p + 1] == ' ' && FollowsSpaceOrStarts(t, p, start)) {
				uint8 next = AfterSpaces(t, p + 1);
				if (next != 'h' && IsVowel(next) && !add(p, KIND_A_BEFORE_VOWEL, 0))
					return room;
			}
		}
		for (int32 p = 0; p + 2 < n; p++) {
			if ((t[p] == 'a' || t[p] == 'A') && (t[p + 1] == 'n' || t[p + 1] == 'N') && t[p + 2] == ' '
				&& FollowsSpaceOrStarts(t, p, start)) {
				uint8 next = AfterSpaces(t, p + 2);
				if (next != 'h' && next != 'H' && !IsVowel(next) && !add(p, KIND_AN_BEFORE_CONSONANT, 0))
					return room;
			}
		}
	}
	if (options.CheckPSpace) {
		for (int32 p = 0; p + 2 < n; p++) {
			uint8 after = uint8(t[p + 2]);
			if (IsSentenceEnd(uint8(t[p])) && t[p + 1] == ' ' && after != 0x0D && after != 0x0A && after != ' ') {
				if (!add(p, KIND_TWO_SPACES, uint8(t[p])))
					return room;
			}
		}
	}
	if (options.CheckSpcPunc) {
		for (int32 p = 0; p + 1 < n; p++) {
			if (t[p] == ' ' && IsSpaceBeforePunctMark(uint8(t[p + 1]))) {
				if (!add(p, KIND_SPACE_BEFORE_PUNCT, uint8(t[p + 1])))
					return room;
			}
		}
	}
	return room;
}

// Position of the first ASCII letter or digit at or after `offset` (the
// first word's letter, for a block whose first word needs a capital).
int32 FirstLetterOffset(const char* copy, int32 offset)
{
	int32 p = offset;
	while (copy[p] != '\0' && !IsWordStart(uint8(copy[p])))
		p++;
	return p;
}

Room ScanWords(const BlockScan& scan, const char* copy)
{
	char* cursor = scan.text;
	const char* const end = scan.text + scan.length;
	int32 wordsTaken = 0;
	inTag = 0;
	for (;;) {
		WordItem& item = itemTable[itemCount];
		item = WordItem{};
		item.flags = uint16(scan.block);
		item.text = cursor;
		const int32 cursorOffset = int32(cursor - scan.text);
		int32 offset = cursorOffset;
		if (NeedsCapital(copy, cursorOffset)) {
			item.kinds = KIND_CAPITALIZE;
			item.flags |= ITEM_PROBLEM;
			if (cursorOffset == 0)
				offset = FirstLetterOffset(copy, 0);
		}
		tagJustClosed = 0;
		NextWordInfo info;
		char* output = cursor;
		if (!NextWord(cursor, output, ',', &info))
			return Room::kOk; // the prepared record stays after the last one

		item.endDistance = info.endedAtEnd ? 0 : int32(end - cursor) + 1;
		item.startDistance = item.endDistance + info.lengthInText;
		if (info.lastByte == '.' || info.lastByte == ',' || info.lastByte == ';')
			item.endDistance += 1;
		item.offset = uint16(offset < ITEM_OFFSET_MASK ? offset : ITEM_OFFSET_MASK);
		if (info.digit)
			item.kinds |= KIND_DIGIT;
		item.inTag = (tagJustClosed || inTag) ? 1 : 0;
		item.flags |= info.capital;

		itemCount += 1;
		wordsTaken += 1;
		Room room = AfterRecordAdded(wordsTaken, scan.lenient);
		if (room != Room::kOk)
			return room;
	}
}

} // namespace

bool NextWord(char*& cursor, char* output, char extra, NextWordInfo* info)
{
	char* p = cursor;
	while (!IsWordStart(uint8(*p))) {
		if (*p == '\0')
			return false;
		if (*p == '<')
			inTag = 1;
		p++;
	}

	NextWordInfo found;
	found.capital = IsUpperLetter(uint8(*p)) ? uint16(ITEM_CAPITAL) : uint16(0);
	int32 copied = 0;
	int32 total = 0;
	// Writing in place is safe: `copied` never passes the bytes read.
	for (;;) {
		uint8 b = uint8(*p);
		if (IsDigit(b))
			found.digit = true;
		if (copied < kMaxWordBytes)
			output[copied++] = char(b);
		total++;
		found.lastByte = b;
		p++;
		while (uint8(*p) == kUnitSeparator) {
			found.skippedUnitSeparators++;
			p++;
		}
		if (uint8(*p) == kCurlyApostrophe && readingChunk)
			*p = '\'';
		if (!ContinuesWord(p, extra))
			break;
	}

	uint8 ending = uint8(*p);
	if (ending == '>') {
		inTag = 0;
		tagJustClosed = 1;
	}
	found.endedAtEnd = ending == 0;
	if (ending != 0)
		p++;
	output[copied] = '\0';
	cursor = p;
	if (uint8(output[0]) < 0x80 && output[0] >= 'A' && output[0] <= 'Z')
		output[0] = char(output[0] + ('a' - 'A'));
	found.lengthInText = total + found.skippedUnitSeparators;
	if (info != nullptr)
		*info = found;
	return true;
}

bool NeedsCapital(const char* text, int32 offset)
{
	// Any word-start byte ends the skip: an accented capital ("Émile") is
	// the word's first letter, not something before it.
	const char* q = text + offset;
	while (*q != '\0' && !IsWordStart(uint8(*q)))
		q++;
	if (*q == '\0' || !IsAsciiLower(uint8(*q)))
		return false;
	if (offset == 0)
		return true;
	if (q == text || q[-1] != ' ')
		return false;
	const char* before = q - 1;
	while (before > text && *before == ' ')
		before--;
	if (*before == ' ')
		return false; // only spaces back to the block's start
	return IsSentenceEnd(uint8(*before));
}

bool ExtractBlockWords(char* text, int16 block)
{
	SetStatusPhase(1);
	if (text == nullptr)
		return true;
	const int32 length = int32(strlen(text));

	char* copy = nullptr;
	int32 copySize = 0;
	if (!GrowBlock(copy, copySize, length + 1)) {
		FreeBlock(text);
		return false;
	}
	memcpy(copy, text, size_t(length) + 1);

	if (!KeepBlock(text)) {
		FreeBlock(copy);
		FreeBlock(text);
		return false;
	}

	// A block number the item's 14 bits cannot hold: the block is passed
	// through unchecked rather than presented as another block's.
	const int32 words = CountWords(text);
	if (words == 0 || block < 1 || block > ITEM_BLOCK_MASK) {
		FreeBlock(copy);
		return true;
	}

	const BlockScan scan{text, length, block, itemCount == 0};
	if (!ReserveForBlock(words, scan.lenient)) {
		FreeBlock(copy);
		return false;
	}

	Room room = ScanFindings(scan);
	if (room == Room::kOk)
		room = ScanWords(scan, copy);
	FreeBlock(copy);
	return room != Room::kFail;
}

void DropItemsOfBlock(int16 block)
{
	while (itemCount > 0 && ItemBlock(itemTable[itemCount - 1]) == block)
		itemCount--;
}

void ReleaseKeptBlocks()
{
	for (int32 i = 0; i < keptBlockCount; i++)
		FreeBlock(keptBlocks[i]);
	keptBlockCount = 0;
}

void ReleaseItemTable()
{
	ReleaseKeptBlocks();
	FreeBlock(keptBlocks);
	keptBlockCapacity = 0;
	FreeBlock(itemTable);
	itemCount = 0;
	itemCapacity = 0;
}
