#include "dictionary/DictBuilder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dictionary/CharacterTables.h"
#include "dictionary/DictFormat.h"
#include "dictionary/DictMemory.h"
#include "dictionary/DictStore.h"
#include "kit/storage/Node.h"
#include "kit/storage/NodeInfo.h"
#include "kit/support/Autolock.h"
#include "kit/support/ByteOrder.h"

namespace {

constexpr size_t kMaxWord = 50;
constexpr int32 kMinIndexAndMap = 1536;

struct Page {
	std::string text; // ExpandedPage
	RawPage raw;
};

bool StreamFits(const std::string& text, RawPage* raw)
{
	return EncodePage(text.data(), int32(text.size()), raw) == 0 && raw->pageUsed <= kBuilderPageFill;
}

// The collation counts any two bytes 32 apart as a case difference, so it
// is not a total order (rounce < rouse < roué < rounce) and cannot be
// sorted with. The words are sorted by a strict total order close to it:
// bytes with ASCII letter case folded, then the first case difference,
// upper case first. Where a lookup then cannot find a word, the accented
// word that hides it (or the word itself) is left out.
uint8 SortWeight(uint8 b)
{
	return (b >= 'a' && b <= 'z') ? uint8(b - 32) : b;
}

bool SortsBefore(const std::string& a, const std::string& b)
{
	size_t n = std::min(a.size(), b.size());
	int caseOrder = 0;
	for (size_t i = 0; i < n; i++) {
		uint8 x = uint8(a[i]);
		uint8 y = uint8(b[i]);
		uint8 fx = SortWeight(x);
		uint8 fy = SortWeight(y);
		if (fx != fy)
			return fx < fy;
		if (caseOrder == 0 && x != y)
			caseOrder = x < y ? -1 : 1;
	}
	if (a.size() != b.size())
		return a.size() < b.size();
	return caseOrder < 0;
}

} // namespace

bool IsStorableWord(const std::string& word)
{
	if (word.empty() || word.size() > kMaxWord)
		return false;
	for (char c : word) {
		uint8 b = uint8(c);
		if (b == 0)
			return false;
		if (b < 0x80)
			continue;
		if (!((b <= 0x9F) || b == 0xA7 || b == 0xAE || b == 0xAF || b == 0xBE || b == 0xBF || (b >= 0xCA && b <= 0xCF)))
			return false;
	}
	return true;
}

static status_t WriteDictionary(const char* path, const std::vector<std::string>& kept, int32* pageCount,
	std::string* message)
{
	std::vector<Page> pages;
	Page current;
	current.text.assign(1, '\0');
	for (const std::string& word : kept) {
		std::string trial = current.text + word + '\0';
		if (current.text.size() > 1 && !StreamFits(trial, &current.raw)) {
			StreamFits(current.text, &current.raw);
			pages.push_back(current);
			trial.assign(1, '\0');
			trial += word;
			trial += '\0';
		}
		current.text = std::move(trial);
	}
	StreamFits(current.text, &current.raw);
	pages.push_back(current);
	if (pages.size() > size_t(kLastPageLimit)) {
		*message = "too many words for one dictionary";
		return B_BAD_VALUE;
	}

	int32 lastPage = int32(pages.size()) - 1;
	std::string keyArea(1, '\0');
	for (int32 p = 0; p <= lastPage; p++) {
		uint8 code[2];
		EncodePageNo(p, code);
		keyArea += char(code[0]);
		keyArea += char(code[1]);
		keyArea += pages[size_t(p)].text.c_str() + 1;
		keyArea += '\0';
	}
	int32 keyAreaEnd = int32(keyArea.size()) - 1;
	int32 mapSize = (lastPage + 1) * 2;
	int32 indexCapacity = keyAreaEnd + 132;
	if (indexCapacity + kIndexBlockExtra + mapSize < kMinIndexAndMap)
		indexCapacity = kMinIndexAndMap - kIndexBlockExtra - mapSize;
	if (indexCapacity + kIndexBlockExtra > 0xFFFF) {
		*message = "the master index would pass 64 KB";
		return B_BAD_VALUE;
	}

	std::string file(size_t(PageOffset(lastPage + 1)), '\0');
	uint8* bytes = reinterpret_cast<uint8*>(file.data());
	WriteBigEndian16(bytes, uint16(lastPage));
	WriteBigEndian16(bytes + 2, uint16(indexCapacity));
	WriteBigEndian16(bytes + 4, 1);
	for (int32 p = 0; p <= lastPage; p++)
		PageToFile(pages[size_t(p)].raw, bytes + PageOffset(p));
	std::string index(size_t(indexCapacity + kIndexBlockExtra + mapSize), '\0');
	uint8* block = reinterpret_cast<uint8*>(index.data());
	WriteBigEndian16(block, uint16(lastPage));
	WriteBigEndian32(block + 2, uint32(kept.size()));
	WriteBigEndian16(block + 6, uint16(lastPage));
	WriteBigEndian16(block + 8, uint16(keyAreaEnd));
	memcpy(block + kIndexFieldsSize, keyArea.data(), keyArea.size());
	for (int32 k = 0; k <= lastPage; k++)
		WriteBigEndian16(block + indexCapacity + kIndexBlockExtra + 2 * k, uint16(k));
	file += index;

	std::string temporary = std::string(path) + ".part";
	FILE* out = fopen(temporary.c_str(), "wb");
	if (out == nullptr) {
		*message = std::string("cannot create ") + temporary + ": " + strerror(errno);
		return status_for_errno(errno);
	}
	bool written = fwrite(file.data(), 1, file.size(), out) == file.size();
	written = fclose(out) == 0 && written;
	if (!written || rename(temporary.c_str(), path) != 0) {
		int error = errno;
		remove(temporary.c_str());
		*message = std::string("cannot write ") + path + ": " + strerror(error);
		return status_for_errno(error);
	}
	BNode node(path);
	BNodeInfo info(&node);
	if (node.InitCheck() != B_OK || info.SetType(kDictionaryFileType) != B_OK)
		*message = "the file type could not be set (the name's extension still gives it)";
	*pageCount = lastPage + 1;
	return B_OK;
}

// The words of `kept` (in file order) that a lookup in the file at `path`
// does not find.
bool IsAscii(const std::string& word)
{
	for (char c : word) {
		if (uint8(c) >= 0x80)
			return false;
	}
	return true;
}

// An accented word whose first byte from 0x80 up stands 32 above the byte
// of `plain` at the same place, after the same beginning, is where the
// collation's order and the sorted order part, and is what hides `plain`.
bool Hides(const std::string& accented, const std::string& plain)
{
	for (size_t i = 0; i < accented.size() && i < plain.size(); i++) {
		uint8 a = uint8(accented[i]);
		uint8 p = uint8(plain[i]);
		if (a >= 0x80)
			return a - 32 == p || a - 32 == (p >= 'A' && p <= 'Z' ? p + 32 : p);
		if (SortWeight(a) != SortWeight(p))
			return false;
	}
	return false;
}

// Of the words a lookup could not find, plain ASCII words are kept and the
// accented words that hide them are dropped instead; other lost words are
// dropped themselves. Sorted by byte value.
std::vector<std::string> ChooseWordsToDrop(const std::vector<std::string>& kept, const std::vector<std::string>& lost)
{
	std::vector<std::string> drop;
	for (const std::string& word : lost) {
		if (!IsAscii(word)) {
			drop.push_back(word);
			continue;
		}
		bool found = false;
		for (const std::string& other : kept) {
			if (!IsAscii(other) && Hides(other, word)) {
				drop.push_back(other);
				found = true;
			}
		}
		if (!found)
			drop.push_back(word);
	}
	std::sort(drop.begin(), drop.end());
	drop.erase(std::unique(drop.begin(), drop.end()), drop.end());
	return drop;
}

std::vector<std::string> WordsNotFound(const char* path, const std::vector<std::string>& kept)
{
	std::vector<std::string> lost;
	BAutolock lock(DictStoreLock);
	if (DictOpenFile(path, DICT_READ_ONLY, nullptr) != DICT_OPEN_OK)
		return lost;
	for (const std::string& word : kept) {
		int32 pos;
		if (!DictLookup(word.c_str(), pos))
			lost.push_back(word);
	}
	DictClose();
	return lost;
}

status_t BuildDictionaryFile(const char* path, std::vector<std::string> words, DictBuildResult* result,
	std::string* message)
{
	SetupCharacterTables(1);
	std::vector<std::string> kept;
	for (std::string& word : words) {
		for (char& c : word) {
			if (uint8(c) == 0xD5)
				c = 0x27;
		}
		if (IsStorableWord(word))
			kept.push_back(std::move(word));
		else
			result->rejected.push_back(word);
	}
	std::sort(kept.begin(), kept.end(), SortsBefore);
	kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
	for (int round = 0;; round++) {
		if (kept.empty()) {
			*message = "no words to store";
			return B_BAD_VALUE;
		}
		int32 pages = 0;
		status_t status = WriteDictionary(path, kept, &pages, message);
		if (status != B_OK)
			return status;
		std::vector<std::string> lost = WordsNotFound(path, kept);
		if (lost.empty() || round == 8) {
			result->words = int32(kept.size());
			result->pages = pages;
			return B_OK;
		}
		std::vector<std::string> drop = ChooseWordsToDrop(kept, lost);
		std::vector<std::string> still;
		for (std::string& word : kept) {
			if (std::binary_search(drop.begin(), drop.end(), word))
				result->unfindable.push_back(word);
			else
				still.push_back(std::move(word));
		}
		kept.swap(still);
	}
}
