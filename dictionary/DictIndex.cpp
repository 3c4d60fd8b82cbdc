#include "dictionary/DictStoreInternal.h"

// Changing the master index: inserting and removing key entries, extending
// the file by a page, and putting the pages back in index order.

#include <cstring>
#include <string>

#include "dictionary/DictMemory.h"
#include "dictionary/DictStore.h"
#include "dictionary/StorageErrors.h"
#include "kit/app/ProgramAlert.h"

namespace {

constexpr int32 kIndexSlack = 100;
constexpr int32 kAddPageSlack = 132;

void GrowIndexFor(const char* word, int32 needed)
{
	if (gDict.keyAreaEnd + needed <= gDict.indexCapacity - kIndexSlack)
		return;
	int32 growth = needed + kIndexSlack;
	if (gDict.indexCapacity + growth + kIndexBlockExtra <= 0xFFFF
		&& GrowBlock(gDict.indexBlock, gDict.indexBlockSize, growth)) {
		gDict.indexCapacity += growth;
		return;
	}
	ShowAlert("Running out of Memory. Exit as soon as possible.");
	DictFlushPage();
	WriteIndex();
	std::string text = std::string("Adding ") + word + " will overflow master index";
	FatalError(text.c_str(), gDict.keyAreaEnd);
}

// Moves `count` pages at `first` to `to`, past the page cache (the file's
// pending writes take them; nothing reaches the disk before the save).
void MoveRun(int32 first, int32 count, int32 to)
{
	if (!gDict.file.Read(PageOffset(first), gDict.transfer, count * kSectorSize))
		UnexpectedError(1001, int16(first));
	if (!gDict.file.Write(PageOffset(to), gDict.transfer, count * kSectorSize))
		UnexpectedError(1003, int16(count * kSectorSize));
}

void RenumberEntries(int32 first, int32 last, int32 delta)
{
	uint8* keys = gDict.KeyArea();
	for (int32 z = 0; z < gDict.keyAreaEnd; z = EntryEnd(z)) {
		int32 page = EntryPageAt(z);
		if (page >= first && page <= last)
			EncodePageNo(page + delta, keys + z + 1);
	}
	ForgetIndexSearch();
}

bool SomeEntryFromNames(int32 z, int32 page)
{
	for (; z < gDict.keyAreaEnd; z = EntryEnd(z)) {
		if (EntryPageAt(z) == page)
			return true;
	}
	return false;
}

} // namespace

void InsertKeyAt(const char* word, int32 offset)
{
	if (gDict.lastEntry >= gDict.lastPage)
		AddPage();
	gDict.lastEntry++;
	int32 length = int32(strlen(word));
	int32 needed = length + 3;
	GrowIndexFor(word, needed);
	uint8* keys = gDict.KeyArea();
	memmove(keys + offset + needed, keys + offset, size_t(gDict.keyAreaEnd + 1 - offset));
	gDict.keyAreaEnd += needed;
	EncodePageNo(gDict.pageMap[gDict.lastEntry], keys + offset);
	memcpy(keys + offset + 2, word, size_t(length));
	keys[offset + 2 + length] = 0;
	gDict.indexDirty = true;
	ForgetIndexSearch();
}

void RemoveKey(int32 z)
{
	uint8* keys = gDict.KeyArea();
	int32 end = EntryEnd(z);
	gDict.pageMap[gDict.lastEntry] = int16(EntryPageAt(z));
	int32 length = end - z;
	memmove(keys + z + 1, keys + end + 1, size_t(gDict.keyAreaEnd - end));
	memset(keys + gDict.keyAreaEnd + 1 - length, 0, size_t(length));
	gDict.keyAreaEnd -= length;
	gDict.lastEntry--;
	gDict.indexDirty = true;
	ForgetIndexSearch();
}

int32 EnsureKey(const char* word)
{
	if (gDict.keyAreaEnd == 0) {
		InsertKeyAt(word, 1);
		return EntryPageAt(0);
	}
	bool exact;
	int32 z = FindKey(word, &exact);
	if (exact)
		return EntryPageAt(z);
	bool before = DictCompare(word, reinterpret_cast<const char*>(gDict.KeyArea()) + z + 3) < 0;
	int32 offset = before ? z + 1 : EntryEnd(z) + 1;
	InsertKeyAt(word, offset);
	return EntryPageAt(offset - 1);
}

void AddPage()
{
	int32 oldBlock = gDict.indexCapacity + kIndexBlockExtra;
	int32 oldMap = gDict.pageMapSize;
	gDict.lastPage++;
	int32 capacity = gDict.keyAreaEnd + kAddPageSlack;
	int32 mapSize = (gDict.lastPage + 1) * 2;
	int32 blockSize = gDict.indexBlockSize;
	if (!GrowBlock(gDict.indexBlock, blockSize, capacity + kIndexBlockExtra - gDict.indexBlockSize))
		FatalProblem(813);
	gDict.indexBlockSize = blockSize;
	gDict.indexCapacity = capacity;
	int32 mapBytes = gDict.pageMapSize;
	if (!GrowBlock(gDict.pageMap, mapBytes, mapSize - gDict.pageMapSize))
		FatalProblem(813);
	gDict.pageMapSize = mapSize;

	int64 end = gDict.file.Size() - 1;
	if (end < 0)
		FatalError("Disk error while adding page", B_BAD_VALUE);
	int32 extension = (capacity + kIndexBlockExtra - oldBlock) + (mapSize - oldMap) + kSectorSize;
	// Block reads take 2048 bytes from the new page on, whatever the index
	// size: the file is extended at least that far.
	int64 needed = PageOffset(gDict.lastPage) + kBlockSize - end;
	if (extension < needed)
		extension = int32(needed);
	if (extension > 0) {
		std::string zeros(size_t(extension), '\0');
		bool written = !gDict.readOnly && gDict.file.Write(end, zeros.data(), extension);
		if (!written) {
			ShowAlert("Disk is full, can't add more words to Dictionary.");
			gDict.locked = true;
		}
	}

	gDict.pageMap[gDict.lastPage] = int16(gDict.lastPage);
	RawPage empty = {};
	WritePage(gDict.lastPage, empty);
}

void Normalise()
{
	if (gDict.readOnly)
		return;
	AllocateTransferBuffer();
	uint8* keys = gDict.KeyArea();
	int32 last = -1;
	int32 z = 0;
	while (z < gDict.keyAreaEnd) {
		int32 page = EntryPageAt(z);
		if (page <= last + 1) {
			last = page;
			z = EntryEnd(z);
			continue;
		}
		int32 target = last + 1;
		gDict.indexDirty = true;
		uint8 saved[kSectorSize];
		if (!gDict.file.Read(PageOffset(page), saved, kSectorSize))
			UnexpectedError(1001, int16(page));
		int32 run = gDict.transferPages;
		if (SomeEntryFromNames(z, target)) {
			for (int32 high = page - 1; high >= target; high -= run) {
				int32 low = high - run + 1 < target ? target : high - run + 1;
				MoveRun(low, high - low + 1, low + 1);
			}
			if (!gDict.file.Write(PageOffset(target), saved, kSectorSize))
				UnexpectedError(1005, 0);
			RenumberEntries(target, page - 1, 1);
			EncodePageNo(target, keys + z + 1);
			ForgetIndexSearch();
		} else {
			for (int32 low = target + 1; low <= gDict.lastPage; low += run) {
				int32 high = low + run - 1 > gDict.lastPage ? gDict.lastPage : low + run - 1;
				MoveRun(low, high - low + 1, low - 1);
			}
			RenumberEntries(target + 1, gDict.lastPage, -1);
		}
		last = target - 1;
	}
	if (gDict.indexDirty) {
		for (int32 k = 0; k <= gDict.lastPage; k++)
			gDict.pageMap[k] = int16(k);
		WriteIndex();
	}
	FreeTransferBuffer();
	EmptyCache();
}
