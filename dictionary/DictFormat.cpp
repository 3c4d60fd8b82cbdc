#include "dictionary/DictFormat.h"

// The word stream layout is described in DictFormat.h; EncodePage is the
// writer, DecodePage the reader.

#include <cstring>

#include "dictionary/CharacterTables.h"
#include "dictionary/DictMemory.h"
#include "dictionary/StorageErrors.h"
#include "kit/support/ByteOrder.h"

namespace {

constexpr int32 kFitLimit = 509;
static_assert(kMaxSharedPrefix + kSuffixLength + 1 >= 2, "a literal byte yields one byte");

bool IsAsciiUpper(uint8 b)
{
	return b >= 'A' && b <= 'Z';
}

bool IsAsciiLower(uint8 b)
{
	return b >= 'a' && b <= 'z';
}

int32 EncodedLength(uint8 b)
{
	if (b == 0xCA)
		return 1;
	return (b >= 0x80 || b == 0x7E || b == 0x7F) ? 2 : 1;
}

void EnsureRoom(char*& text, int32& capacity, int32 length, int32 wordLength, bool& grown)
{
	for (;;) {
		int32 margin = grown ? 50 : 75;
		if (length + margin < capacity && length + wordLength + 1 <= capacity)
			return;
		if (!GrowBlock(text, capacity, 250))
			FatalProblem(817);
		grown = true;
	}
}

} // namespace

// Header: lastPage (2), indexCapacity (2), dictLanguage (2).
DictHeader DictHeader::DecodeFrom(const uint8* bytes)
{
	DictHeader header;
	header.lastPage = ReadBigEndian16(bytes);
	header.indexCapacity = ReadBigEndian16(bytes + 2);
	header.dictLanguage = int16(ReadBigEndian16(bytes + 4));
	return header;
}

void DictHeader::EncodeTo(uint8* bytes) const
{
	WriteBigEndian16(bytes, uint16(lastPage));
	WriteBigEndian16(bytes + 2, uint16(indexCapacity));
	WriteBigEndian16(bytes + 4, uint16(dictLanguage));
}

// Index fields: lastPage copy (2), wordCount (4), lastEntry (2, signed),
// keyAreaEnd (2).
DictIndexFields DictIndexFields::DecodeFrom(const uint8* bytes)
{
	DictIndexFields fields;
	fields.lastPage = ReadBigEndian16(bytes);
	fields.wordCount = ReadBigEndian32(bytes + 2);
	fields.lastEntry = int16(ReadBigEndian16(bytes + 6));
	fields.keyAreaEnd = ReadBigEndian16(bytes + 8);
	return fields;
}

void DictIndexFields::EncodeTo(uint8* bytes) const
{
	WriteBigEndian16(bytes, uint16(lastPage));
	WriteBigEndian32(bytes + 2, wordCount);
	WriteBigEndian16(bytes + 6, uint16(lastEntry));
	WriteBigEndian16(bytes + 8, uint16(keyAreaEnd));
}

void DecodePageMap(const uint8* bytes, int32 count, int16* map)
{
	for (int32 k = 0; k < count; k++)
		map[k] = int16(ReadBigEndian16(bytes + 2 * k));
}

void EncodePageMap(const int16* map, int32 count, uint8* bytes)
{
	for (int32 k = 0; k < count; k++)
		WriteBigEndian16(bytes + 2 * k, uint16(map[k]));
}

void PageFromFile(const uint8* file, RawPage* page)
{
	page->pageUsed = ReadBigEndian16(file);
	memcpy(page->stream, file + 2, kPageStreamSize);
}

void PageToFile(const RawPage& page, uint8* file)
{
	WriteBigEndian16(file, page.pageUsed);
	memcpy(file + 2, page.stream, kPageStreamSize);
}

int16 DecodePage(const RawPage& page, char*& text, int32& capacity, int32& length)
{
	const uint8* stream = page.stream;
	int32 used = page.pageUsed <= kPageStreamSize ? page.pageUsed : kPageStreamSize;
	// Every stream byte yields at most a shared prefix, a suffix and a 0
	// byte, so the text is made big enough once and written in place.
	bool grown = false;
	EnsureRoom(text, capacity, 0, used * (kMaxSharedPrefix + kSuffixLength + 1) + 1, grown);
	uint8* out = reinterpret_cast<uint8*>(text);
	out[0] = 0;
	int32 at = 1;
	int32 previousStart = 0;
	int32 previousLength = 0;
	int32 shared = 0;
	int16 words = 0;
	int32 i = 0;
	while (i < used) {
		int32 start = at;
		int32 copied = shared < previousLength ? shared : previousLength;
		memcpy(out + start, out + previousStart, size_t(copied));
		at += copied;
		bool literals = false;
		bool terminated = false;
		uint8 terminator = 0;
		while (i < used) {
			uint8 b = stream[i++];
			if (b >= 0x01 && b <= 0x7D) {
				out[at++] = b;
				literals = true;
			} else if (b == 0x7F) {
				out[at++] = 0xCA;
				literals = true;
			} else if (b == 0x7E) {
				if (i >= used)
					break;
				uint8 escaped = stream[i++];
				// A 0 byte cannot stand inside a word of the expanded page.
				if (escaped != 0)
					out[at++] = escaped;
				literals = true;
			} else {
				terminator = b;
				terminated = true;
				break;
			}
		}
		if (!terminated) {
			at = start; // the cut word is dropped
			break;
		}
		if (at > start)
			out[start] = (terminator & 0x40) != 0 ? ToUpperByte(out[start]) : ToLowerByte(out[start]);
		if (literals) {
			shared = terminator & 0x0F;
		} else {
			int suffix;
			if ((terminator & 0x30) == 0x30) {
				suffix = 3 + (terminator & 0x0F);
				shared = i < used ? stream[i++] & 0x0F : 0;
			} else {
				suffix = (terminator & 0x30) >> 4;
				shared = terminator & 0x0F;
			}
			for (const char* s = SuffixList[suffix]; *s != 0; s++)
				out[at++] = uint8(*s);
		}
		out[at++] = 0;
		previousStart = start;
		previousLength = at - 1 - start;
		words++;
	}
	length = at;
	return words;
}

bool EncodeNextWord(PageStream& stream, const uint8* word, int32 wordLength, int32 limit)
{
	if (wordLength > kMaxDecodedWord)
		return false;
	uint8* out = stream.page->stream;
	int32& used = stream.used;
	uint8* previous = stream.previous;
	int32 previousLength = stream.previousLength;
	uint8 first = wordLength > 0 ? word[0] : 0;
	uint8 cap = IsUpperWithPartner(first) ? 0x40 : 0;
	uint8 previousFirst = previous[0];
	bool sameClass = (IsAsciiUpper(first) && IsAsciiUpper(previousFirst))
		|| (IsAsciiLower(first) && IsAsciiLower(previousFirst));
	uint8 current[kMaxDecodedWord + 1];
	memcpy(current, word, size_t(wordLength));
	current[wordLength] = 0;
	uint8 previousCompared = previousFirst;
	if (!sameClass && wordLength > 0) {
		current[0] = ToLowerByte(current[0]);
		previousCompared = ToLowerByte(previousFirst);
	}

	int32 shared = 0;
	while (shared < kMaxSharedPrefix && shared < wordLength && shared < previousLength) {
		uint8 a = current[shared];
		uint8 b = shared == 0 ? previousCompared : previous[shared];
		if (a != b)
			break;
		shared++;
	}

	const uint8* rest = current + shared;
	int32 restLength = wordLength - shared;
	int32 fit = 0;
	for (int32 k = 0; k < restLength; k++)
		fit += EncodedLength(rest[k]);
	if (used + fit >= kFitLimit)
		return false;

	int suffix = 0;
	if (sameClass) {
		for (int k = 1; k <= 18; k++) {
			if (strlen(SuffixList[k]) == size_t(restLength) && restLength > 0
				&& memcmp(SuffixList[k], rest, size_t(restLength)) == 0) {
				suffix = k;
				break;
			}
		}
	}
	int32 size = suffix == 0 ? fit + 1 : (suffix <= 2 ? 1 : 2);
	if (used + size > limit)
		return false;
	if (used > 0)
		out[used - 1] = uint8((out[used - 1] & 0xF0) | shared);
	if (suffix == 1) {
		out[used++] = uint8(0x90 | cap);
	} else if (suffix == 2) {
		out[used++] = uint8(0xA0 | cap);
	} else if (suffix >= 3) {
		out[used++] = uint8(0xB0 | cap | (suffix - 3));
		out[used++] = 0x80;
	} else {
		for (int32 k = 0; k < restLength; k++) {
			uint8 b = rest[k];
			if (b == 0xCA) {
				out[used++] = 0x7F;
			} else if (EncodedLength(b) == 2) {
				out[used++] = 0x7E;
				out[used++] = b;
			} else {
				out[used++] = b;
			}
		}
		out[used++] = uint8(0x80 | cap);
	}

	memcpy(previous, word, size_t(wordLength));
	previous[wordLength] = 0;
	stream.previousLength = wordLength;
	return true;
}

int32 EncodePage(const char* text, int32 length, RawPage* page)
{
	page->pageUsed = 0;
	PageStream stream(page);
	int32 offset = 1;
	while (offset < length) {
		int32 wordLength = int32(strnlen(text + offset, size_t(length - offset)));
		if (wordLength > kMaxDecodedWord)
			return offset;
		if (!EncodeNextWord(stream, reinterpret_cast<const uint8*>(text + offset), wordLength, kPageStreamSize)) {
			page->pageUsed = uint16(stream.used);
			return offset;
		}
		offset += wordLength + 1;
	}
	page->pageUsed = uint16(stream.used);
	return 0;
}
