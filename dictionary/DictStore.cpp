#include "dictionary/DictStore.h"

// The store's record, the header and index I/O, saving the file, and the
// views of the open dictionary. The file layout is described in DictFormat.h; WriteIndex is
// the writer of the header, the master index block and the page map, and
// ReadHeader with ReadIndexBlock (DictOpen.cpp) their reader.

#include <cerrno>
#include <cstring>
#include <vector>

#include "dictionary/DictMemory.h"
#include "dictionary/DictStoreInternal.h"
#include "dictionary/StorageErrors.h"
#include "kit/app/ProgramAlert.h"
#include "kit/support/ByteOrder.h"

BLocker DictStoreLock("dictionary store");

char* DictPageText = nullptr;
int32 DictPageLength = 0;
int16 DictWordsInPage = 0;
bool DictLastFound = false;
bool DictPageDirty = false;

const char* const kDictionaryFileType = "application/x-vnd.Pellory-DICT";

DictStoreState gDict;

bool WriteDictBytes(int64 offset, const void* data, int32 length)
{
	if (gDict.readOnly) {
		DiskErrorOrLocked(B_READ_ONLY_DEVICE);
		return false;
	}
	errno = 0;
	if (!gDict.file.Write(offset, data, length)) {
		int32 error = PlatformError();
		DiskErrorOrLocked(error != 0 ? error : B_NO_MEMORY);
		return false;
	}
	return true;
}

void CommitDictFile()
{
	if (!gDict.open || gDict.readOnly || !gDict.file.HasChanges() || gDict.changedOnDisk)
		return;
	// Only programs that ignore the writer lock get here; their file is
	// kept, and this one's changes stay unsaved.
	if (!gDict.file.IsUnchangedOnDisk(gDict.path.c_str())) {
		gDict.changedOnDisk = true;
		gDict.locked = true;
		ShowAlert((gDict.path + " was changed by another program since it was opened. Not saved, so as to keep "
			"that program's changes.").c_str());
		return;
	}
	status_t status = gDict.file.Commit(gDict.path.c_str());
	if (status == B_OK)
		return;
	if (status == B_DEVICE_FULL) {
		ShowAlert("Disk is full, can't add more words to Dictionary.");
		gDict.locked = true;
		return;
	}
	// The file on disk is the last saved one. A write-protected file keeps
	// the changes in memory for the next save; any other failure ends the
	// program, and the fatal path's clean-up must not try again.
	if (!IsWriteProtectionError(status))
		gDict.file.Discard();
	DiskErrorOrLocked(status);
}

void WriteIndex()
{
	if (gDict.file.Descriptor() < 0)
		return;
	uint8 header[DictHeader::kSize];
	DictHeader{gDict.lastPage, gDict.indexCapacity, gDict.dictLanguage}.EncodeTo(header);
	if (!WriteDictBytes(0, header, DictHeader::kSize))
		return;

	int32 blockSize = gDict.indexCapacity + kIndexBlockExtra;
	int32 mapSize = (gDict.lastPage + 1) * 2;
	std::vector<uint8> bytes(size_t(blockSize + mapSize));
	DictIndexFields{gDict.lastPage, gDict.wordCount, gDict.lastEntry, gDict.keyAreaEnd}.EncodeTo(bytes.data());
	memcpy(bytes.data() + DictIndexFields::kSize, gDict.KeyArea(), size_t(gDict.indexCapacity + 4));
	EncodePageMap(gDict.pageMap, gDict.lastPage + 1, bytes.data() + blockSize);
	if (!WriteDictBytes(PageOffset(gDict.lastPage + 1), bytes.data(), int32(bytes.size())))
		return;
	gDict.indexDirty = false;
}

void ReleaseDictionary()
{
	FreeCache();
	FreeTransferBuffer();
	FreeBlock(gDict.pageBuffer);
	DictPageText = nullptr;
	FreeBlock(gDict.indexBlock);
	FreeBlock(gDict.pageMap);
	gDict.file.Close();
	gDict.writerLock.Release();
	gDict.changedOnDisk = false;
	gDict.indexBlockSize = 0;
	gDict.pageMapSize = 0;
	gDict.open = false;
	gDict.readOnly = false;
	gDict.indexDirty = false;
	gDict.path.clear();
	gDict.currentPage = -1;
	gDict.lastEntry = -1;
	gDict.keyAreaEnd = 0;
	gDict.lastPage = 0;
	gDict.indexSearch.Forget();
	gDict.pageSearch.Forget();
	gDict.rawPageStale = false;
	gDict.indexEntries.clear();
	gDict.indexPrefixes.clear();
	gDict.indexBuckets.clear();
	gDict.indexEntriesBuilt = false;
	DictPageLength = 0;
	DictWordsInPage = 0;
	DictPageDirty = false;
	DictLastFound = false;
}

void DictForEachWord(const std::function<bool(const char* word)>& visit)
{
	int32 pos;
	DictWalkReset();
	DictLookup("", pos);
	for (pos = DictWalk(pos); pos > 0; pos = DictWalk(pos)) {
		const char* word = DictPageText + pos;
		if (!visit(word))
			return;
		pos += int32(strlen(word)) + 1;
	}
}

bool DictHeldByAnotherWriter(int32* pid)
{
	if (pid != nullptr)
		*pid = gDict.otherWriter;
	return gDict.open && gDict.heldByOtherWriter;
}

bool DictIsOpen()
{
	return gDict.open;
}

const char* DictPath()
{
	return gDict.path.c_str();
}

int16 DictLastPage()
{
	return int16(gDict.lastPage);
}

int16 DictLastEntry()
{
	return int16(gDict.lastEntry);
}

int16 DictLanguage()
{
	return gDict.dictLanguage;
}

uint16 DictIndexCapacity()
{
	return uint16(gDict.indexCapacity);
}

uint16 DictKeyAreaEnd()
{
	return uint16(gDict.keyAreaEnd);
}

uint32 DictWordCount()
{
	return gDict.wordCount;
}

int16 DictCurrentPage()
{
	return gDict.currentPage;
}
