#pragma once

// The store's record and the steps its operations share. Only the store's
// own files and its tests include this.

#include <string>
#include <vector>

#include "dictionary/DictFormat.h"
#include "kit/support/SupportDefs.h"

struct CacheEntry {
	int16 firstPage;
	int16 useCount;
	uint8* buffer; // kBlockSize bytes, file layout, pageUsed in host order
};

struct DictStoreState {
	int handle = -1;
	bool open = false;
	bool readOnly = false;
	bool locked = false;
	bool indexDirty = false;
	std::string path;

	// Header.
	int32 lastPage = 0;
	int32 indexCapacity = 0;
	int16 dictLanguage = 1;

	// Master index: the fields in host order, the key area in indexBlock
	// from offset kIndexFieldsSize (the block is indexCapacity + 14 bytes).
	uint32 wordCount = 0;
	int32 lastEntry = -1;
	int32 keyAreaEnd = 0;
	uint8* indexBlock = nullptr;
	int32 indexBlockSize = 0;
	int16* pageMap = nullptr;
	int32 pageMapSize = 0;

	// Block cache.
	CacheEntry* cacheTable = nullptr;
	int32 cacheTableSize = 0;
	int16 cacheCount = 0;
	int16 cacheCapacity = 0;
	uint8* cacheBlock = nullptr;
	int16 cacheBlockFirst = -32768;
	bool memoryOk = true;

	// Current page.
	RawPage rawPage = {};
	int32 pageCapacity = 2500;
	int16 currentPage = -1;

	// Transfer buffer for moving pages.
	uint8* transfer = nullptr;
	int32 transferSize = 0;
	int32 transferPages = 0;

	int32 walkMark = 0;

	// Pages decoded before, by page number (empty: not kept), so that a
	// page made current again costs a copy instead of a decoding. Dropped
	// whenever the page is written and when the cache is emptied.
	std::vector<std::string> decoded;
	std::vector<int16> decodedWords;

	uint8* KeyArea() const { return indexBlock + kIndexFieldsSize; }
};

extern DictStoreState gDict;

// Cache and memory.
void AllocatePageText();
void InitCache();
void EmptyCache();
void FreeCache();
void ReadPage(int32 page, RawPage* destination);
void WritePage(int32 page, const RawPage& source);
// Makes `page` current, writing a changed current page back first.
void LoadPage(int32 page);
void AllocateTransferBuffer();
void FreeTransferBuffer();

// Master index. An entry is named by the offset of the 0 byte before it.
// Searches the key area: the entry equal to word, else the one with the
// greatest key before it, else the first. *exact tells which.
int32 FindKey(const char* word, bool* exact);
// Offset of the 0 byte that ends the entry at z.
int32 EntryEnd(int32 z);
int32 EntryPageAt(int32 z);
// The entry naming `page`, or -1.
int32 FindEntryOfPage(int32 page);
void InsertKeyAt(const char* word, int32 offset);
void RemoveKey(int32 z);
// Inserts the word's key after the floor entry unless it exists; returns
// the page of the (new or existing) entry.
int32 EnsureKey(const char* word);
void AddPage();
void Normalise();

// Header and index I/O.
bool ReadHeader(bool skipWriteTest);
void WriteIndex();
// Writes `length` bytes at `offset` of the dictionary file, classifying a
// failure (DiskErrorOrLocked). False when it failed.
bool WriteDictBytes(int64 offset, const void* data, int32 length);

// Frees every buffer of the open dictionary and closes its file, without
// saving. Leaves the store closed.
void ReleaseDictionary();
// Saves what is pending: the index, the current page, and the index again
// when writing the page changed it.
void SavePending();
// The key of the page last emptied by DictDeleteWord.
const char* DictEmptiedPageKey();
