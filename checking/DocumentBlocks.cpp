#include "checking/DocumentBlocks.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "checking/BlockText.h"
#include "dictionary/DictMemory.h"

namespace {

constexpr size_t kParagraphBytes = 640;
constexpr size_t kLongRunBytes = 12000;
constexpr int32 kFirstCapacity = 768;
constexpr int32 kCapacityStep = 64;

inline bool IsSpaceByte(char c)
{
	return c == ' ' || c == '\t' || c == kForeignByte;
}

inline bool IsSentenceEnd(char c)
{
	return c == '.' || c == '?' || c == '!';
}

// Where a run without line ends, from `start`, is cut: after the last space
// that follows a sentence end, else after the last space, in the second half
// of the longest block; else at its end.
size_t LongRunCut(const std::string& text, size_t start)
{
	const size_t last = start + kLongRunBytes;
	const size_t first = start + kLongRunBytes / 2;
	for (size_t q = last; q > first + 1; q--) {
		if (IsSpaceByte(text[q - 1]) && IsSentenceEnd(text[q - 2]))
			return q;
	}
	for (size_t q = last; q > first; q--) {
		if (IsSpaceByte(text[q - 1]))
			return q;
	}
	return last;
}

// Whether any byte of the eight in `word` is `byte`.
inline bool HoldsByte(uint64 word, uint8 byte)
{
	constexpr uint64 kOnes = 0x0101010101010101ull;
	constexpr uint64 kHighs = 0x8080808080808080ull;
	const uint64 x = word ^ (kOnes * byte);
	return ((x - kOnes) & ~x & kHighs) != 0;
}

// The first position from p before `limit` whose byte is a line end or a
// foreign byte (the bytes that can end a block before its longest run); or
// `limit` (or p, when p is past it) when there is none.
inline size_t SkipPlainBytes(const char* t, size_t p, size_t limit)
{
	while (p + 8 <= limit) {
		uint64 word;
		memcpy(&word, t + p, sizeof(word));
		if (HoldsByte(word, '\n') || HoldsByte(word, '\r') || HoldsByte(word, uint8(kForeignByte)))
			break;
		p += 8;
	}
	while (p < limit && t[p] != '\n' && t[p] != '\r' && t[p] != kForeignByte)
		p++;
	return p;
}

// The capacity a buffer grown a byte at a time reaches for `length` bytes.
int32 CapacityFor(size_t length)
{
	int32 capacity = kFirstCapacity;
	while (length >= size_t(capacity - 4))
		capacity += kCapacityStep;
	return capacity;
}

} // namespace

DocumentBlocks::DocumentBlocks(std::string source, NulRule nulRule)
	: fOwned(std::make_unique<TextBoundary>(std::move(source))),
	  fText(fOwned.get()),
	  fNulRule(nulRule)
{
}

DocumentBlocks::DocumentBlocks(const TextBoundary& text, NulRule nulRule)
	: fText(&text),
	  fNulRule(nulRule)
{
}

DocumentBlocks::~DocumentBlocks() = default;

size_t DocumentBlocks::BlockEnd(size_t start) const
{
	const std::string& t = fText->Engine();
	const std::string& source = fText->Source();
	const size_t end = t.size();
	// Where the last line end of the block ended; none yet.
	size_t lineEndAt = SIZE_MAX;
	// Below this, only line ends and foreign bytes can end the block.
	const size_t longRunAt = std::min(end, start + kLongRunBytes);
	for (size_t p = start; p < end; p++) {
		p = SkipPlainBytes(t.data(), p, longRunAt);
		if (p == end)
			break;
		const char c = t[p];
		const size_t length = p + 1 - start;
		size_t lineEndBegins = p;
		bool lineEnd = false;
		if (c == '\n') {
			lineEnd = true;
			if (p > start && t[p - 1] == '\r')
				lineEndBegins = p - 1;
		} else if (c == '\r') {
			lineEnd = p + 1 == end || t[p + 1] != '\n';
		}
		if (lineEnd) {
			if (lineEndBegins == lineEndAt || length > kParagraphBytes)
				return p + 1;
			lineEndAt = p + 1;
			continue;
		}
		if (c == kForeignByte && fNulRule == NUL_ENDS_BLOCK && length > 1 && source[fText->SourceOffset(p)] == '\0')
			return p + 1;
		if (length > kLongRunBytes)
			return LongRunCut(t, start);
	}
	return end;
}

int16 DocumentBlocks::ReadBlock(size_t start, size_t* end)
{
	if (start > Length())
		start = Length();
	const size_t stop = BlockEnd(start);
	const size_t length = stop - start;
	char* block = nullptr;
	int32 size = 0;
	if (!GrowBlock(block, size, CapacityFor(length)))
		return -5;
	memcpy(block, fText->Engine().data() + start, length);
	block[length] = '\0';
	fOriginsFollowed = true;
	fOriginsPlain = true;
	FreeBlock(currentBlockText);
	currentBlockText = block;
	currentBlockLength = int32(length);
	fBlockStart = start;
	fBlockEnd = stop;
	*end = stop;
	return 1;
}

void DocumentBlocks::NoteReplacement(int32 position, const char* replacement, int32 replacedLength)
{
	if (!fOriginsFollowed)
		return;
	if (fOriginsPlain) {
		try {
			fOrigins.resize(fBlockEnd - fBlockStart);
		} catch (const std::bad_alloc&) {
			fOriginsFollowed = false;
			return;
		}
		for (size_t i = 0; i < fOrigins.size(); i++)
			fOrigins[i] = int64(fBlockStart + i);
		fOriginsPlain = false;
	}
	const size_t at = size_t(position);
	if (position < 0 || replacedLength < 0 || at + size_t(replacedLength) > fOrigins.size()) {
		// Not the text we read: the block is converted whole.
		fOriginsFollowed = false;
		return;
	}
	try {
		const auto first = fOrigins.begin() + ptrdiff_t(at);
		fOrigins.erase(first, first + replacedLength);
		fOrigins.insert(fOrigins.begin() + ptrdiff_t(at), strlen(replacement), -1);
	} catch (const std::bad_alloc&) {
		fOriginsFollowed = false;
	}
}

// The edits that turn the block as read into currentBlockText (whose bytes
// came from fOrigins): runs of replaced bytes, with what they replaced.
// False when the origins do not run forward through the block.
bool DocumentBlocks::EditsOfBlock(std::vector<TextBoundary::Edit>* edits) const
{
	if (fOriginsFollowed && fOriginsPlain)
		return size_t(currentBlockLength) == fBlockEnd - fBlockStart;
	if (!fOriginsFollowed || fOrigins.size() != size_t(currentBlockLength))
		return false;
	const char* text = currentBlockText;
	size_t from = fBlockStart;
	size_t i = 0;
	while (i < fOrigins.size() || from < fBlockEnd) {
		if (i < fOrigins.size() && fOrigins[i] >= 0 && size_t(fOrigins[i]) == from) {
			i++;
			from++;
			continue;
		}
		TextBoundary::Edit edit;
		edit.start = from;
		while (i < fOrigins.size() && fOrigins[i] < 0)
			edit.text += text[i++];
		const size_t next = i < fOrigins.size() ? size_t(fOrigins[i]) : fBlockEnd;
		if (next < from || next > fBlockEnd || (next == from && edit.text.empty()))
			return false;
		edit.length = next - from;
		from = next;
		edits->push_back(std::move(edit));
	}
	return true;
}

bool DocumentBlocks::TakeBlock(std::string* bytes)
{
	bytes->clear();
	if (currentBlockText == nullptr)
		return false;
	std::vector<TextBoundary::Edit> edits;
	if (!EditsOfBlock(&edits)) {
		// The replacements were not followed: the whole block is converted,
		// the foreign characters kept in their order.
		edits.assign(1, TextBoundary::Edit{fBlockStart, fBlockEnd - fBlockStart,
			std::string(currentBlockText, size_t(currentBlockLength))});
	}
	while (!fEdits.empty() && fEdits.back().start >= fBlockStart)
		fEdits.pop_back();
	if (!fText->RebuildRange(fBlockStart, fBlockEnd, edits, bytes))
		return false;
	const size_t sourceStart = fText->SourceOffset(fBlockStart);
	const size_t sourceEnd = fText->SourceOffset(fBlockEnd);
	const bool changed = bytes->compare(0, std::string::npos, fText->Source(), sourceStart, sourceEnd - sourceStart) != 0;
	if (changed) {
		fEdits.insert(fEdits.end(), edits.begin(), edits.end());
		fChanged = true;
	}
	fTakenEnd = fBlockEnd;
	return changed;
}

bool DocumentBlocks::Rebuild(std::string* out) const
{
	return fText->Rebuild(fEdits, out);
}
