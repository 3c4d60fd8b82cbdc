#include "dictionary/DictStore.h"

// Opening a dictionary: the header checks, the master index and page map
// (their writer is WriteIndex in DictStore.cpp), the structural checks that
// keep a damaged file from sending the store out of its buffers, and the
// search for a dictionary when the wanted one cannot be opened.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dictionary/CharacterTables.h"
#include "dictionary/DictFileAccess.h"
#include "dictionary/DictFolders.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictMemory.h"
#include "dictionary/DictStoreInternal.h"
#include "dictionary/DictVerify.h"
#include "dictionary/StorageErrors.h"
#include "kit/app/ProgramAlert.h"
#include "kit/storage/Directory.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Node.h"
#include "kit/storage/NodeInfo.h"
#include "kit/storage/StorageDefs.h"
#include "kit/support/ByteOrder.h"

namespace {

constexpr const char* kSectorInitText = "Error with dictionary sector initialization. errno = ";
constexpr const char* kReadInitText = "Error reading dictionary initialization ";
constexpr const char* kIndexInitText = "Problem initializing dictionary. errno = ";
constexpr const char* kPageMapText = "Error with dictionary, ";

bool ReadIndexBlock()
{
	int64 at = PageOffset(gDict.lastPage + 1);
	uint8 fields[DictIndexFields::kSize];
	if (!gDict.file.Read(at, fields, DictIndexFields::kSize))
		FatalError(kIndexInitText, PlatformError());
	at += DictIndexFields::kSize;
	if (!gDict.file.Read(at, gDict.KeyArea(), gDict.indexCapacity + 4))
		FatalError(kIndexInitText, PlatformError());
	at += gDict.indexCapacity + 4;
	std::vector<uint8> map(size_t(gDict.pageMapSize));
	if (!gDict.file.Read(at, map.data(), gDict.pageMapSize))
		FatalError(kPageMapText, PlatformError());
	DecodePageMap(map.data(), gDict.lastPage + 1, gDict.pageMap);

	DictIndexFields index = DictIndexFields::DecodeFrom(fields);
	gDict.wordCount = index.wordCount;
	gDict.lastEntry = index.lastEntry;
	gDict.keyAreaEnd = index.keyAreaEnd;
	ForgetIndexSearch();
	return index.lastPage == gDict.lastPage;
}

// Checks everything the store relies on to stay inside its buffers: the
// key area's terminators and offsets, page codes within the file, each page
// named once. Free slots of the page map that do not list exactly the
// unnamed pages are rebuilt in memory.
bool IndexIsSound()
{
	const uint8* keys = gDict.KeyArea();
	int32 end = gDict.keyAreaEnd;
	if (end <= 0 || end > gDict.indexCapacity + 3 || keys[0] != 0 || keys[end] != 0)
		return false;
	if (gDict.lastEntry < 0 || gDict.lastEntry > gDict.lastPage)
		return false;
	std::vector<bool> named(size_t(gDict.lastPage + 1), false);
	int32 entries = 0;
	int32 z = 0;
	while (z < end) {
		int32 stop = z + 1;
		while (stop < end && keys[stop] != 0)
			stop++;
		if (stop < z + 3)
			return false;
		int32 page = DecodePageNo(keys + z + 1);
		if (page < 0 || page > gDict.lastPage || named[size_t(page)])
			return false;
		named[size_t(page)] = true;
		entries++;
		z = stop;
	}
	if (entries != gDict.lastEntry + 1)
		return false;

	bool mapSound = true;
	std::vector<bool> listed(size_t(gDict.lastPage + 1), false);
	for (int32 k = gDict.lastEntry + 1; k <= gDict.lastPage; k++) {
		int32 page = gDict.pageMap[k];
		if (page < 0 || page > gDict.lastPage || named[size_t(page)] || listed[size_t(page)]) {
			mapSound = false;
			break;
		}
		listed[size_t(page)] = true;
	}
	if (!mapSound) {
		int32 slot = gDict.lastEntry + 1;
		for (int32 page = 0; page <= gDict.lastPage; page++) {
			if (!named[size_t(page)])
				gDict.pageMap[slot++] = int16(page);
		}
	}
	return true;
}

bool AllocateIndex()
{
	FreeBlock(gDict.indexBlock);
	FreeBlock(gDict.pageMap);
	gDict.indexBlockSize = 0;
	gDict.pageMapSize = 0;
	if (!GrowBlock(gDict.indexBlock, gDict.indexBlockSize, gDict.indexCapacity + kIndexBlockExtra))
		FatalProblem(813);
	int32 mapSize = 0;
	if (!GrowBlock(gDict.pageMap, mapSize, (gDict.lastPage + 1) * 2))
		FatalProblem(813);
	gDict.pageMapSize = mapSize;
	return true;
}

void ResetState()
{
	ReleaseDictionary();
	gDict.locked = false;
	gDict.heldByOtherWriter = false;
	gDict.otherWriter = 0;
	gDict.walkMark = 0;
	gDict.dictLanguage = 1;
}

// Takes the writer lock for opening `path` for writing. False when the
// file is missing (errno set). Otherwise the lock is held, or the open is
// to be read-only: another program is writing (otherWriter), or no lock
// file can be made beside the dictionary, so neither could a saved file
// (the locked alert, as for a write-protected file). This is the open's
// write test: the file itself is not written.
bool TakeWriterLock(const char* path)
{
	struct stat st;
	if (stat(path, &st) != 0)
		return false;
	switch (gDict.writerLock.Acquire(path, gDict.writerWait)) {
		case DictWriterLock::LOCK_TAKEN:
			DictFileImage::RemoveLeftovers(path);
			break;
		case DictWriterLock::LOCK_BUSY:
			gDict.heldByOtherWriter = true;
			gDict.otherWriter = int32(gDict.writerLock.Holder());
			break;
		case DictWriterLock::LOCK_UNAVAILABLE:
			ShowAlert("Dictionary is locked, can't add words.");
			break;
	}
	return true;
}

bool Contains(const std::vector<std::string>& paths, const std::string& path)
{
	return std::find(paths.begin(), paths.end(), path) != paths.end();
}

std::string FindDictionaryExcept(const std::vector<std::string>& skip)
{
	bool scanFailed = false;
	std::vector<std::string> found = ListDictionaryFiles(&scanFailed);
	for (const std::string& path : found) {
		if (!Contains(skip, path))
			return path;
	}
	if (scanFailed)
		ShowAlert("Error in scanning for dictionaries");
	return std::string();
}

void AlertWhenHeldByAnotherWriter()
{
	int32 pid;
	if (!DictHeldByAnotherWriter(&pid))
		return;
	std::string text = gDict.path + " is being changed by another program";
	if (pid > 0)
		text += " (pid " + std::to_string(pid) + ")";
	ShowAlert((text + ". It is open read-only: words cannot be added or deleted until that program closes it.").c_str());
}

[[noreturn]] void GiveUp()
{
	const char* text = "Run Lexiquette when Dictionary is available. ";
	ShowAlert(text);
	if (!InFatalPath())
		RunDictQuitCleanup();
	RunDictAbandonProgram(text);
}

} // namespace

bool ReadHeader()
{
	if (gDict.file.Descriptor() < 0)
		FatalError(kSectorInitText, B_FILE_ERROR);
	uint8 bytes[DictHeader::kSize];
	if (!gDict.file.Read(0, bytes, DictHeader::kSize))
		FatalError(kReadInitText, PlatformError());
	DictHeader header = DictHeader::DecodeFrom(bytes);
	gDict.lastPage = header.lastPage;
	gDict.indexCapacity = header.indexCapacity;
	gDict.dictLanguage = header.dictLanguage;
	if (gDict.dictLanguage == 0) {
		ShowAlert("The Dictionary is incompatible with Lexiquette");
		return false;
	}
	// Page numbers stay below 32768 and the index block's size fits 16 bits.
	if (gDict.lastPage > kLastPageLimit || gDict.indexCapacity + kIndexBlockExtra > 0xFFFF)
		return false;
	return AllocateIndex();
}

dict_open_status DictOpenFile(const char* path, dict_access access, int32* error)
{
	DictClose();
	ResetState();
	AllocatePageText();
	InitCache();

	// Changes to a damaged file would make it worse: it is opened read-only.
	std::string damage;
	bool damaged = access == DICT_READ_WRITE && DictFileIsDamaged(path, &damage);
	if (damaged)
		access = DICT_READ_ONLY;
	bool readOnly = access == DICT_READ_ONLY;
	if (!readOnly && !TakeWriterLock(path)) {
		if (error != nullptr)
			*error = PlatformError();
		return DICT_OPEN_FAILED;
	}
	readOnly = readOnly || !gDict.writerLock.IsHeld();
	int handle = readOnly ? OpenReadOnly(path) : OpenReadWrite(path);
	if (handle < 0 && !readOnly && IsWriteProtectionError(PlatformError())) {
		handle = OpenReadOnly(path);
		readOnly = true;
	}
	if (handle < 0 || gDict.file.Attach(handle) < 0) {
		if (error != nullptr)
			*error = PlatformError();
		CloseHandle(handle);
		ResetState();
		return DICT_OPEN_FAILED;
	}
	if (readOnly)
		gDict.writerLock.Release();
	gDict.readOnly = readOnly;
	gDict.locked = gDict.locked || readOnly;
	gDict.path = path;
	if (!ReadHeader() || !ReadIndexBlock() || !IndexIsSound()) {
		ResetState();
		return DICT_OPEN_INVALID;
	}
	gDict.open = true;
	if (damaged)
		ShowAlert((std::string(path) + " is damaged (" + damage + "); it is opened read-only.").c_str());

	SetupCharacterTables(gDict.dictLanguage);
	gDict.memoryOk = true;
	int32 pos;
	DictLookup("a", pos);
	Normalise();
	return DICT_OPEN_OK;
}

std::string FindDictionaryInProgramFolder()
{
	return FindDictionaryExcept({});
}

void DictOpen(int16 mode, const char* path)
{
	DictClose();
	std::string configured = ConfiguredDictionaryPath();
	std::string candidate = mode == 0 ? configured : mode == 1 && path != nullptr ? std::string(path) : std::string();
	bool scanFolder = mode != 2;
	bool afterCancel = false;
	std::vector<std::string> failed;
	for (;;) {
		if (!candidate.empty()) {
			candidate = WritableDictionaryFor(candidate);
			dict_open_status status = DictOpenFile(candidate.c_str(), DICT_READ_WRITE, nullptr);
			if (status == DICT_OPEN_OK) {
				RecordDictionaryName(candidate.c_str());
				AlertWhenHeldByAnotherWriter();
				return;
			}
			if (status == DICT_OPEN_INVALID)
				ShowAlert("Not a valid dictionary.");
			failed.push_back(candidate);
			if (afterCancel)
				break;
			candidate.clear();
		}
		if (scanFolder)
			candidate = FindDictionaryExcept(failed);
		scanFolder = true;
		if (!candidate.empty())
			continue;
		candidate = AskForDictionary();
		if (!candidate.empty())
			continue;
		candidate = configured;
		afterCancel = true;
		if (candidate.empty() || Contains(failed, candidate))
			break;
	}
	ResetState();
	GiveUp();
}
