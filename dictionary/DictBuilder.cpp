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
#include "kit/storage/SafeFileWriter.h"
#include "kit/support/ByteOrder.h"

namespace {

constexpr size_t kMaxWord = 50;
constexpr int32 kMinIndexAndMap = 1536;

struct Page {
	std::string firstWord;
	RawPage raw{}; // what the stream leaves unused is written as zero
};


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

static status_t WriteDictionary(const char* path, const std::vector<std::string>& kept, int16 language,
	int32* pageCount, std::string* message)
{
	// Each word is encoded once, onto the end of the page's stream; a word
	// that would take the stream past the fill starts the next page.
	std::vector<Page> pages(1);
	PageStream stream(&pages.back().raw);
	for (const std::string& word : kept) {
		const uint8* bytes = reinterpret_cast<const uint8*>(word.data());
		int32 length = int32(word.size());
		if (!pages.back().firstWord.empty() && !EncodeNextWord(stream, bytes, length, kBuilderPageFill)) {
			pages.back().raw.pageUsed = uint16(stream.used);
			pages.emplace_back();
			stream = PageStream(&pages.back().raw);
		}
		if (pages.back().firstWord.empty()) {
			pages.back().firstWord = word;
			EncodeNextWord(stream, bytes, length, kBuilderPageFill);
		}
	}
	pages.back().raw.pageUsed = uint16(stream.used);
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
		keyArea += pages[size_t(p)].firstWord;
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
	DictHeader{lastPage, indexCapacity, language}.EncodeTo(bytes);
	for (int32 p = 0; p <= lastPage; p++)
		PageToFile(pages[size_t(p)].raw, bytes + PageOffset(p));
	std::string index(size_t(indexCapacity + kIndexBlockExtra + mapSize), '\0');
	uint8* block = reinterpret_cast<uint8*>(index.data());
	DictIndexFields{lastPage, uint32(kept.size()), lastPage, keyAreaEnd}.EncodeTo(block);
	memcpy(block + DictIndexFields::kSize, keyArea.data(), keyArea.size());
	std::vector<int16> map(size_t(lastPage + 1));
	for (int32 k = 0; k <= lastPage; k++)
		map[size_t(k)] = int16(k);
	EncodePageMap(map.data(), lastPage + 1, block + indexCapacity + kIndexBlockExtra);
	file += index;

	SafeFileWriter out(path);
	status_t status = out.InitCheck();
	if (status == B_OK)
		status = out.Write(file.data(), file.size());
	if (status == B_OK)
		status = out.Commit();
	if (status != B_OK) {
		*message = std::string("cannot write ") + path + ": " + strerror_status(status);
		return status;
	}
	BNode node(path);
	BNodeInfo info(&node);
	if (node.InitCheck() != B_OK || info.SetType(kDictionaryFileType) != B_OK)
		*message = "the file type could not be set (the name's extension still gives it)";
	*pageCount = lastPage + 1;
	return B_OK;
}

status_t BuildDictionaryFile(const char* path, std::vector<std::string> words, DictBuildResult* result,
	std::string* message, int16 language)
{
	if (language < 1) {
		*message = "the language must be 1 or more";
		return B_BAD_VALUE;
	}
	SetupCharacterTables(language);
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
	std::sort(kept.begin(), kept.end(), [language](const std::string& a, const std::string& b) {
		return DictCompareForLanguage(language, a.c_str(), b.c_str()) < 0;
	});
	kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
	if (kept.empty()) {
		*message = "no words to store";
		return B_BAD_VALUE;
	}
	status_t status = WriteDictionary(path, kept, language, &result->pages, message);
	if (status == B_OK)
		result->words = int32(kept.size());
	return status;
}
