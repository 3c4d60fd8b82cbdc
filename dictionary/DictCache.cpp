#include "dictionary/DictStoreInternal.h"

// Pages are read in blocks of four consecutive pages (2048 bytes of the
// file from the block's first page on). The table of blocks is sorted by
// first page; a page is served by the block with the greatest first page
// not above it. Blocks may overlap, so a written page is copied into every
// block that holds it.

#include <algorithm>
#include <cstring>

#include "dictionary/DictMemory.h"
#include "dictionary/DictStore.h"
#include "dictionary/StorageErrors.h"
#include "kit/support/ByteOrder.h"

namespace {

constexpr int32 kProbeSize = 60000;
constexpr int16 kInitialCacheCapacity = 100;
constexpr int16 kCacheGrowth = 20;

void DropKeptPages()
{
	OwnPageText();
	std::vector<KeptPage>().swap(gDict.kept);
	gDict.keptTextVersion = 0;
}

void CacheTableChanged()
{
	if (++gDict.cacheGeneration == 0)
		gDict.cacheGeneration = 1;
}

bool Holds(const CacheEntry& entry, int32 page)
{
	return entry.firstPage <= page && page < entry.firstPage + kPagesPerBlock;
}

// Index of the last entry whose first page is not above `page`, or 0 when
// there is none (the caller checks the entry).
int32 Bisect(int32 page)
{
	int32 low = 0;
	int32 high = gDict.cacheCount - 1;
	int32 found = 0;
	while (low <= high) {
		int32 middle = (low + high) / 2;
		if (gDict.cacheTable[middle].firstPage <= page) {
			found = middle;
			low = middle + 1;
		} else {
			high = middle - 1;
		}
	}
	return found;
}

// True on a hit (cacheBlock set); otherwise *insertAt is where a block for
// `page` goes.
bool FindBlock(int32 page, int32* insertAt)
{
	if (gDict.cacheCount == 0) {
		*insertAt = 0;
		return false;
	}
	std::vector<DictStoreState::BlockHint>& hints = gDict.blockHints;
	const bool hinted = size_t(page) < hints.size() && hints[size_t(page)].generation == gDict.cacheGeneration;
	int32 found = hinted ? hints[size_t(page)].entry : Bisect(page);
	if (hinted && (found >= gDict.cacheCount || !Holds(gDict.cacheTable[found], page)))
		found = Bisect(page);
	CacheEntry& entry = gDict.cacheTable[found];
	if (Holds(entry, page)) {
		entry.useCount++;
		gDict.cacheBlock = entry.buffer;
		gDict.cacheBlockFirst = entry.firstPage;
		*insertAt = found;
		if (!hinted && page >= 0) {
			if (hints.size() <= size_t(page))
				hints.resize(size_t(page) + 1);
			hints[size_t(page)] = {gDict.cacheGeneration, found};
		}
		return true;
	}
	*insertAt = found + (entry.firstPage < page ? 1 : 0);
	return false;
}

void InsertEntry(int32 at, int32 page, uint8* buffer)
{
	CacheTableChanged();
	memmove(gDict.cacheTable + at + 1, gDict.cacheTable + at, sizeof(CacheEntry) * size_t(gDict.cacheCount - at));
	gDict.cacheTable[at] = {int16(page), 1, buffer};
	gDict.cacheCount++;
}

void RecycleBlock(int32 page)
{
	if (gDict.cacheCount == 0)
		FatalProblem(1100);
	int32 victim = 0;
	for (int32 i = 1; i < gDict.cacheCount; i++) {
		if (gDict.cacheTable[i].useCount < gDict.cacheTable[victim].useCount)
			victim = i;
	}
	// Memory is short: the pages kept decoded go first.
	DropKeptPages();
	gDict.cacheBlock = gDict.cacheTable[victim].buffer;
	CacheTableChanged();
	memmove(gDict.cacheTable + victim, gDict.cacheTable + victim + 1,
		sizeof(CacheEntry) * size_t(gDict.cacheCount - victim - 1));
	gDict.cacheCount--;

	int32 at = 0;
	if (gDict.cacheCount > 0) {
		int32 found = Bisect(page);
		if (gDict.cacheTable[found].firstPage == page)
			UnexpectedError(1300, int16(found));
		at = found + (gDict.cacheTable[found].firstPage < page ? 1 : 0);
	}
	if (at < 0)
		FatalError("Programmer's note: DeAlloc had cpi go neg. cpi=", at);
	InsertEntry(at, page, gDict.cacheBlock);
}

void ReadBlock(int32 page)
{
	if (gDict.cacheBlock == nullptr)
		UnexpectedError(9, int16(page));
	if (page < 0)
		UnexpectedError(3, int16(page));
	if (!gDict.file.Read(PageOffset(page), gDict.cacheBlock, kBlockSize))
		UnexpectedError(5, int16(page));
	for (int32 k = 0; k < kPagesPerBlock; k++) {
		uint8* used = gDict.cacheBlock + k * kSectorSize;
		uint16 value = ReadBigEndian16(used);
		memcpy(used, &value, sizeof(value));
	}
}

// Makes the block of `page` current, reading it when it is not cached.
void LoadBlock(int32 page)
{
	int32 at;
	if (FindBlock(page, &at))
		return;
	gDict.cacheBlockFirst = int16(page);

	bool read = false;
	if (at < gDict.cacheCount) {
		CacheEntry& next = gDict.cacheTable[at];
		if (next.firstPage - 4 < page && next.firstPage - 4 > 0) {
			gDict.cacheBlock = next.buffer;
			next.useCount = 1;
			next.firstPage = int16(page);
			CacheTableChanged();
			read = true;
		}
	}
	if (!read && !gDict.memoryOk) {
		RecycleBlock(page);
		read = true;
	}
	if (!read) {
		if (gDict.cacheCount % 8 == 0)
			ProbeMemory();
		if (gDict.cacheCount >= gDict.cacheCapacity - 1) {
			if (!GrowBlock(gDict.cacheTable, gDict.cacheTableSize, int32(sizeof(CacheEntry)) * kCacheGrowth)) {
				RecycleBlock(page);
				read = true;
			} else {
				gDict.cacheCapacity += kCacheGrowth;
			}
		}
	}
	if (!read) {
		uint8* buffer = nullptr;
		int32 size = 0;
		if (!GrowBlock(buffer, size, kBlockSize)) {
			RecycleBlock(page);
		} else {
			gDict.cacheBlock = buffer;
			InsertEntry(at, page, buffer);
		}
	}
	ReadBlock(page);
}

} // namespace

void ProbeMemory()
{
	gDict.memoryOk = TryAllocation(kProbeSize);
}

void AllocatePageText()
{
	FreeBlock(gDict.pageBuffer);
	DictPageText = nullptr;
	int32 size = 0;
	if (!GrowBlock(gDict.pageBuffer, size, gDict.pageCapacity))
		FatalProblem(1805);
	if (gDict.pageBuffer == nullptr)
		FatalProblem(815);
	DictPageText = gDict.pageBuffer;
	gDict.pageCapacity = size;
	DictPageText[0] = 0;
	DictPageLength = 1;
	PageTextChanged();
}

void OwnPageText()
{
	if (DictPageText == gDict.pageBuffer || DictPageText == nullptr)
		return;
	memcpy(gDict.pageBuffer, DictPageText, size_t(DictPageLength));
	DictPageText = gDict.pageBuffer;
}

bool GrowPageText(int32 delta)
{
	OwnPageText();
	bool grown = GrowBlock(gDict.pageBuffer, gDict.pageCapacity, delta);
	DictPageText = gDict.pageBuffer;
	return grown;
}

void InitCache()
{
	FreeCache();
	gDict.cacheCount = 0;
	gDict.cacheCapacity = kInitialCacheCapacity;
	gDict.cacheTableSize = 0;
	if (!GrowBlock(gDict.cacheTable, gDict.cacheTableSize, int32(sizeof(CacheEntry)) * kInitialCacheCapacity))
		FatalProblem(1801);
}

void EmptyCache()
{
	for (int32 i = 0; i < gDict.cacheCount; i++)
		FreeBlock(gDict.cacheTable[i].buffer);
	gDict.cacheCount = 0;
	CacheTableChanged();
	std::vector<DictStoreState::BlockHint>().swap(gDict.blockHints);
	gDict.cacheBlock = nullptr;
	gDict.cacheBlockFirst = -32768;
	gDict.memoryOk = true;
	gDict.currentPage = -1;
	gDict.rawPageStale = false;
	DropKeptPages();
}

void FreeCache()
{
	if (gDict.cacheTable != nullptr)
		EmptyCache();
	FreeBlock(gDict.cacheTable);
	gDict.cacheTableSize = 0;
	gDict.cacheCapacity = 0;
}

namespace {

// Makes the block of `page` current and returns where the page starts in
// it (pageUsed in host order, then the stream).
const uint8* CachedPage(int32 page)
{
	LoadBlock(page);
	if (page < gDict.cacheBlockFirst || page > gDict.cacheBlockFirst + 3)
		FatalError("Bad BasePage", 1492);
	return gDict.cacheBlock + (page - gDict.cacheBlockFirst) * kSectorSize;
}

void CopyCachedPage(const uint8* source, RawPage* destination)
{
	memcpy(&destination->pageUsed, source, sizeof(destination->pageUsed));
	memcpy(destination->stream, source + 2, kPageStreamSize);
}

} // namespace

void ReadPage(int32 page, RawPage* destination)
{
	CopyCachedPage(CachedPage(page), destination);
}

void PageTextChanged()
{
	if (++gDict.pageTextVersion == 0)
		gDict.pageTextVersion = 1;
}

RawPage& CurrentRawPage()
{
	if (!gDict.rawPageStale || gDict.currentPage < 0)
		return gDict.rawPage;
	gDict.rawPageStale = false;
	// The bytes the page was made current from: a cached block that holds
	// it (its use is not counted again), else the file.
	const int32 page = gDict.currentPage;
	if (gDict.cacheCount > 0) {
		const CacheEntry& entry = gDict.cacheTable[Bisect(page)];
		if (Holds(entry, page)) {
			CopyCachedPage(entry.buffer + (page - entry.firstPage) * kSectorSize, &gDict.rawPage);
			return gDict.rawPage;
		}
	}
	uint8 file[kSectorSize];
	if (!gDict.file.Read(PageOffset(page), file, kSectorSize))
		UnexpectedError(5, int16(page));
	PageFromFile(file, &gDict.rawPage);
	return gDict.rawPage;
}

void WritePage(int32 page, const RawPage& source)
{
	uint8 file[kSectorSize];
	PageToFile(source, file);
	if (!WriteDictBytes(PageOffset(page), file, kSectorSize))
		return;
	if (size_t(page) < gDict.kept.size()) {
		if (DictPageText == gDict.kept[size_t(page)].Text())
			OwnPageText();
		gDict.kept[size_t(page)] = KeptPage();
	}
	bool cached = false;
	for (int32 i = 0; i < gDict.cacheCount; i++) {
		CacheEntry& entry = gDict.cacheTable[i];
		if (!Holds(entry, page))
			continue;
		uint8* target = entry.buffer + (page - entry.firstPage) * kSectorSize;
		memcpy(target, &source.pageUsed, sizeof(source.pageUsed));
		memcpy(target + 2, source.stream, kPageStreamSize);
		cached = true;
	}
	if (!cached) {
		RawPage copy;
		ReadPage(page, &copy);
	}
}

void LoadPage(int32 page)
{
	if (page == gDict.currentPage)
		return;
	if (DictPageDirty)
		DictFlushPage();
	// The cache sees the same read whether the page is kept or not (a read
	// that recycles a block drops every kept page, so they are looked at
	// after it). The raw page of a kept page is copied only when it is
	// written back.
	const uint8* cached = CachedPage(page);
	KeptPage* kept = size_t(page) < gDict.kept.size() ? &gDict.kept[size_t(page)] : nullptr;
	const bool keptUsable = kept != nullptr && kept->length > 0 && kept->length < gDict.pageCapacity;
	if (keptUsable) {
		gDict.rawPageStale = true;
	} else {
		CopyCachedPage(cached, &gDict.rawPage);
		gDict.rawPageStale = false;
	}
	gDict.currentPage = int16(page);
	PageTextChanged();
	if (keptUsable) {
		DictPageText = kept->Text();
		DictPageLength = kept->length;
		DictWordsInPage = kept->words;
		gDict.pageInOrder = kept->inOrder;
		gDict.pageOrderVersion = gDict.pageTextVersion;
		gDict.keptTextVersion = gDict.pageTextVersion;
		return;
	}
	DictPageText = gDict.pageBuffer;
	DictWordsInPage = DecodePage(gDict.rawPage, gDict.pageBuffer, gDict.pageCapacity, DictPageLength);
	DictPageText = gDict.pageBuffer;
	gDict.keptTextVersion = 0;
	if (!gDict.memoryOk) {
		gDict.pageOrderVersion = 0;
		return;
	}
	if (kept == nullptr) {
		// Room for every page at once, so that the table is not grown page by page.
		gDict.kept.resize(size_t(std::max(page, gDict.lastPage)) + 1);
		kept = &gDict.kept[size_t(page)];
	}
	KeepPage(*kept, DictPageText, DictPageLength, DictWordsInPage);
	gDict.pageInOrder = kept->inOrder;
	gDict.pageOrderVersion = gDict.pageTextVersion;
	gDict.keptTextVersion = gDict.pageTextVersion;
}

bool DictPageInMemory()
{
	return gDict.open && gDict.currentPage >= 0;
}

void AllocateTransferBuffer()
{
	EmptyCache();
	for (int32 pages = 16; pages >= 1; pages /= 2) {
		int32 size = 0;
		if (GrowBlock(gDict.transfer, size, pages * kSectorSize)) {
			gDict.transferSize = size;
			gDict.transferPages = pages;
			return;
		}
	}
	FatalProblem(2181);
}

void FreeTransferBuffer()
{
	FreeBlock(gDict.transfer);
	gDict.transferSize = 0;
	gDict.transferPages = 0;
}
