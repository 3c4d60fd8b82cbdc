#include "dictionary/DictVerify.h"

#include <cerrno>
#include <cstdio>
#include <bit>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "dictionary/CharacterTables.h"
#include "dictionary/DictFormat.h"
#include "dictionary/DictMemory.h"
#include "dictionary/DictStore.h"
#include "kit/support/ByteOrder.h"

namespace {

std::string Format(const char* format, long a = 0, long b = 0, long c = 0)
{
	char buffer[256];
	snprintf(buffer, sizeof(buffer), format, a, b, c);
	return buffer;
}

bool ReadWholeFile(const char* path, std::vector<uint8>* bytes, std::string* message)
{
	FILE* in = fopen(path, "rb");
	if (in == nullptr) {
		*message = std::string(path) + ": " + strerror(errno);
		return false;
	}
	// One read into a buffer of the file's size, grown only if the file grew.
	struct stat info;
	size_t expected = fstat(fileno(in), &info) == 0 && info.st_size > 0 ? size_t(info.st_size) : 0;
	bytes->resize(expected + 1);
	size_t length = 0;
	for (;;) {
		size_t got = fread(bytes->data() + length, 1, bytes->size() - length, in);
		length += got;
		if (length < bytes->size())
			break;
		bytes->resize(bytes->size() + 65536);
	}
	bytes->resize(length);
	bool failed = ferror(in) != 0;
	fclose(in);
	if (failed)
		*message = std::string(path) + ": read error";
	return !failed;
}

struct PageWords {
	std::vector<std::string> words;
};

enum verify_depth {
	VERIFY_STRUCTURE, // what a change relies on: no word decoded or compared
	VERIFY_EVERYTHING,
};

// Walks a page's word stream as DecodePage (DictFormat.cpp) reads it,
// counting word lengths without decoding: false, with what is wrong in
// *problem, when the stream ends inside a word, a word shares more bytes
// than the word before it has, a continuation byte is not 0x80-0x8F, or an
// escape stands before a 0 byte. The reader passes over each of these in
// silence, and a lookup then misses or mangles words.
// The position of the first byte from `at` on that is 0, 0x7E or above (a
// terminator, an escape or 0x7F), or a position at or past `used` when
// there is none before it. Reads eight bytes at a time, up to seven past
// `used`: every page is followed by the rest of its 2048-byte block.
int32 NextSpecialByte(const uint8* stream, int32 at, int32 used)
{
	constexpr uint64 kLow = 0x7F7F7F7F7F7F7F7FULL;
	constexpr uint64 kHigh = 0x8080808080808080ULL;
	for (; at < used; at += 8) {
		uint64 v;
		memcpy(&v, stream + at, sizeof(v));
		if constexpr (std::endian::native == std::endian::big)
			v = __builtin_bswap64(v); // the first byte lowest
		uint64 low = v & kLow;
		uint64 highOr7E = ((low + 0x0202020202020202ULL) | v) & kHigh;
		uint64 zero = ~((low + kLow) | v | kLow);
		uint64 special = highOr7E | zero;
		if (special != 0)
			return at + __builtin_ctzll(special) / 8;
	}
	return used;
}

bool CheckWordStream(const uint8* stream, int32 used, const int32* suffixLengths, std::string* problem)
{
	int32 previousLength = 0;
	int32 shared = 0;
	for (int32 i = 0, word = 0; i < used; word++) {
		if (shared > previousLength) {
			*problem = Format("word %ld shares %ld bytes with the word before it, which has %ld", word, shared,
				previousLength);
			return false;
		}
		int32 start = i;
		int32 escaped = 0;
		uint8 terminator;
		for (;;) {
			i = NextSpecialByte(stream, i, used);
			if (i >= used) {
				*problem = Format("the word stream ends inside word %ld (pageUsed %ld)", word, used);
				return false;
			}
			uint8 b = stream[i++];
			if (b >= 0x01 && b <= 0x7F) {
				if (b != 0x7E)
					continue;
				if (i >= used) {
					*problem = Format("the word stream ends inside word %ld (pageUsed %ld)", word, used);
					return false;
				}
				if (stream[i] == 0) {
					*problem = Format("word %ld escapes a 0 byte at stream byte %ld", word, i);
					return false;
				}
				i++;
				escaped++;
				continue;
			}
			terminator = b;
			break;
		}
		// Every byte but the terminator and the escaped ones is a literal.
		int32 literals = i - 1 - start - escaped;
		int32 length = shared + literals;
		// A word of a suffix alone with selector 11 has a continuation byte
		// holding the suffix number's low bits and the next shared count.
		int32 suffix = (terminator & 0x30) >> 4;
		bool continued = (literals == 0) & (suffix == 3);
		// (stream[used] is still inside the page's block.)
		if (continued & ((i >= used) | ((stream[i] & 0xF0) != 0x80))) {
			if (i >= used) {
				*problem = Format("the word stream ends before the continuation byte of word %ld", word);
				return false;
			}
			*problem = Format("word %ld has the continuation byte 0x%02lx", word, stream[i]);
			return false;
		}
		uint8 sharedByte = continued ? stream[i] : terminator;
		suffix = continued ? 3 + (terminator & 0x0F) : suffix;
		i += continued ? 1 : 0;
		shared = sharedByte & 0x0F;
		length += literals == 0 ? suffixLengths[suffix] : 0;
		previousLength = length;
	}
	return true;
}

// Every word of a decoded page text[0..length) is found by the searches a
// lookup makes: the master index names this page for it, and the search of
// the page finds it.
bool EveryWordIsFound(int16 language, const uint8* keyArea, int32 keyAreaEnd, int32 page, const char* text,
	int32 length, std::string* message)
{
	const char* keys = reinterpret_cast<const char*>(keyArea);
	for (int32 at = 1; at < length; at += int32(strlen(text + at)) + 1) {
		const char* word = text + at;
		bool exact;
		int32 entry = DictSearchList(language, keys, keyAreaEnd, 3, word, &exact);
		int32 named = DecodePageNo(keyArea + entry + 1);
		if (named == page && DictSearchList(language, text, length - 1, 1, word, &exact) + 1 == at && exact)
			continue;
		*message = Format("page %ld: a lookup does not find \"", page) + word + "\"";
		if (named != page)
			message->append(Format(" (the index sends it to page %ld)", named));
		return false;
	}
	return true;
}

bool VerifyBytes(const std::vector<uint8>& file, verify_depth depth, DictFileFigures* figures, std::string* message);

} // namespace

bool VerifyDictionaryFile(const char* path, DictFileFigures* figures, std::string* message)
{
	std::vector<uint8> file;
	if (!ReadWholeFile(path, &file, message))
		return false;
	return VerifyBytes(file, VERIFY_EVERYTHING, figures, message);
}

bool DictFileIsDamaged(const char* path, std::string* damage)
{
	std::vector<uint8> file;
	std::string unread;
	if (!ReadWholeFile(path, &file, &unread))
		return false;
	DictFileFigures figures;
	return !VerifyBytes(file, VERIFY_STRUCTURE, &figures, damage);
}

namespace {

bool VerifyBytes(const std::vector<uint8>& file, verify_depth depth, DictFileFigures* figures, std::string* message)
{
	figures->fileLength = int64(file.size());
	if (file.size() < size_t(kHeaderSize)) {
		*message = "the file is shorter than its header";
		return false;
	}
	DictHeader header = DictHeader::DecodeFrom(file.data());
	int32 lastPage = header.lastPage;
	int32 capacity = header.indexCapacity;
	int32 language = header.dictLanguage;
	figures->lastPage = lastPage;
	figures->indexCapacity = capacity;
	figures->language = language;
	if (language == 0) {
		*message = "language 0: not a dictionary of this program";
		return false;
	}
	if (language < 1 || language > kHighestDictLanguage) {
		*message = Format("language %ld is not one of this program (1 to %ld)", language, kHighestDictLanguage);
		return false;
	}
	if (lastPage > kLastPageLimit) {
		*message = Format("lastPage %ld is not below 32768", lastPage);
		return false;
	}
	int64 indexAt = PageOffset(lastPage + 1);
	int64 blockSize = capacity + kIndexBlockExtra;
	int64 mapSize = (lastPage + 1) * 2;
	if (int64(file.size()) < indexAt + blockSize + mapSize) {
		*message = Format("the file is %ld bytes long, its header needs %ld", long(file.size()),
			long(indexAt + blockSize + mapSize));
		return false;
	}
	const uint8* block = file.data() + indexAt;
	DictIndexFields index = DictIndexFields::DecodeFrom(block);
	figures->wordCount = index.wordCount;
	int32 lastEntry = index.lastEntry;
	int32 keyAreaEnd = index.keyAreaEnd;
	figures->lastEntry = lastEntry;
	figures->keyAreaEnd = keyAreaEnd;
	if (index.lastPage != lastPage) {
		*message = Format("the index's copy of lastPage is %ld, the header's %ld", index.lastPage, lastPage);
		return false;
	}
	if (int64(file.size()) < PageOffset(lastPage) + kBlockSize) {
		*message = Format("the file ends %ld bytes after the start of page %ld; block reads need 2048",
			long(int64(file.size()) - PageOffset(lastPage)), lastPage);
		return false;
	}
	const uint8* keys = block + DictIndexFields::kSize;
	if (keyAreaEnd <= 0 || keyAreaEnd > capacity + 3 || keys[0] != 0 || keys[keyAreaEnd] != 0) {
		*message = Format("keyAreaEnd %ld does not end an entry in a key area of %ld bytes", keyAreaEnd, capacity + 4);
		return false;
	}
	if (depth == VERIFY_EVERYTHING && keyAreaEnd > capacity - 100) {
		*message = Format("keyAreaEnd %ld is not 100 bytes below indexCapacity %ld", keyAreaEnd, capacity);
		return false;
	}
	if (lastEntry < 0 || lastEntry > lastPage) {
		*message = Format("lastEntry %ld is outside 0..lastPage %ld", lastEntry, lastPage);
		return false;
	}

	SetupCharacterTables(int16(language));
	int32 suffixLengths[kSuffixCount];
	for (int k = 0; k < kSuffixCount; k++)
		suffixLengths[k] = int32(strlen(SuffixList[k]));
	std::vector<int32> named(size_t(lastPage + 1), -1);
	std::string previousLast;
	int32 entry = 0;
	int32 totalWords = 0;
	char* text = nullptr;
	int32 textCapacity = 0;
	struct TextGuard {
		char*& text;
		~TextGuard() { FreeBlock(text); }
	} guard{text};
	for (int32 z = 0; z < keyAreaEnd; entry++) {
		int32 stop = z + 1;
		while (stop < keyAreaEnd && keys[stop] != 0)
			stop++;
		if (stop < z + 3) {
			*message = Format("entry %ld at key offset %ld is too short for a page code", entry, z);
			return false;
		}
		int32 page = DecodePageNo(keys + z + 1);
		const char* key = reinterpret_cast<const char*>(keys + z + 3);
		if (page < 0 || page > lastPage) {
			*message = Format("entry %ld names page %ld, above lastPage %ld", entry, page, lastPage);
			return false;
		}
		if (named[size_t(page)] >= 0) {
			*message = Format("page %ld is named by entries %ld and %ld", page, named[size_t(page)], entry);
			return false;
		}
		named[size_t(page)] = entry;
		if (depth == VERIFY_EVERYTHING && page != entry) {
			*message = Format("not in normal order: entry %ld names page %ld", entry, page);
			return false;
		}
		const uint8* pageBytes = file.data() + PageOffset(page);
		int32 pageUsed = ReadBigEndian16(pageBytes);
		if (pageUsed > kPageStreamSize) {
			*message = Format("page %ld has pageUsed %ld, above 510", page, pageUsed);
			return false;
		}
		std::string problem;
		if (!CheckWordStream(pageBytes + 2, pageUsed, suffixLengths, &problem)) {
			*message = Format("page %ld: ", page) + problem;
			return false;
		}
		if (depth == VERIFY_STRUCTURE) {
			z = stop;
			continue;
		}
		RawPage raw;
		PageFromFile(pageBytes, &raw);
		int32 length = 0;
		int16 words = DecodePage(raw, text, textCapacity, length);
		if (words == 0) {
			*message = Format("page %ld (entry %ld) holds no words", page, entry);
			return false;
		}
		const char* first = text + 1;
		if (strcmp(first, key) != 0) {
			*message = Format("the key of entry %ld is not the first word of page %ld", entry, page);
			message->append(": key \"").append(key).append("\", first word \"").append(first).append("\"");
			return false;
		}
		if (!EveryWordIsFound(int16(language), keys, keyAreaEnd, page, text, length, message))
			return false;
		if (!previousLast.empty() && DictCompareForLanguage(int16(language), previousLast.c_str(), first) >= 0) {
			*message = Format("page %ld does not sort after the page before it", page);
			message->append(": \"").append(previousLast).append("\" then \"").append(first).append("\"");
			return false;
		}
		const char* word = first;
		const char* last = first;
		for (int32 i = 1; i < words; i++) {
			const char* next = word + strlen(word) + 1;
			if (DictCompareForLanguage(int16(language), word, next) >= 0) {
				*message = Format("page %ld: word %ld is not in order", page, i);
				message->append(": \"").append(word).append("\" then \"").append(next).append("\"");
				return false;
			}
			word = next;
			last = next;
		}
		previousLast = last;
		totalWords += words;
		z = stop;
	}
	figures->words = totalWords;
	if (entry != lastEntry + 1) {
		*message = Format("the key area holds %ld entries, lastEntry says %ld", entry, lastEntry + 1);
		return false;
	}
	// The store rebuilds the free slots of the page map when it opens a file.
	if (depth == VERIFY_STRUCTURE)
		return true;
	std::vector<int16> map(size_t(lastPage + 1));
	DecodePageMap(block + blockSize, lastPage + 1, map.data());
	std::vector<bool> listed(size_t(lastPage + 1), false);
	for (int32 k = lastEntry + 1; k <= lastPage; k++) {
		int32 page = map[size_t(k)];
		if (page < 0 || page > lastPage || named[size_t(page)] >= 0 || listed[size_t(page)]) {
			*message = Format("page map slot %ld lists page %ld, which is not a free page", k, page);
			return false;
		}
		listed[size_t(page)] = true;
	}
	for (int32 page = 0; page <= lastPage; page++) {
		if (named[size_t(page)] < 0 && !listed[size_t(page)]) {
			*message = Format("page %ld is neither named by an entry nor free", page);
			return false;
		}
	}
	return true;
}

} // namespace
