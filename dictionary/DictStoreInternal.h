#pragma once

// The store's record and the steps its operations share. Only the store's
// own files and its tests include this.

#include <memory>
#include <string>
#include <vector>

#include "dictionary/DictFileImage.h"
#include "dictionary/DictFormat.h"
#include "dictionary/DictWriterLock.h"
#include "kit/support/SupportDefs.h"

struct CacheEntry {
	int16 firstPage;
	int16 useCount;
	uint8* buffer; // kBlockSize bytes, file layout, pageUsed in host order
};

// What the last bisection of one 0-separated list did (see SearchList in
// DictLookup.cpp): each step's probe, its outcome and the offset of the
// byte pair at which its comparison was decided. The comparison reads both
// strings from the start and stops there, so a next key that shares those
// bytes with this one gets the same outcome, and the next search replays
// the steps up to the first whose comparison read past the shared bytes,
// then goes on comparing. The steps hold only while the list is the one
// they were taken on: whoever changes the key area calls
// ForgetIndexSearch; page searches keep the version of the page text
// (PageTextChanged) they were taken on.
struct ListSearchMemo {
	struct Step {
		int32 probe; // the 0 byte before the item compared
		int32 itemEnd; // the 0 byte after it, when the key sorted after it
		int32 decidedAt;
		int32 order;
	};
	// A step halves the part of the list left to search, so a search of
	// an int32-sized list takes at most 32; steps past this are not kept.
	static constexpr int32 kMaxSteps = 40;

	std::string key;
	Step steps[kMaxSteps];
	int32 stepCount = 0;
	uint32 textVersion = 0; // page searches: the page text the steps belong to

	void Forget()
	{
		stepCount = 0;
		textVersion = 0;
	}
};

// What is kept of a page decoded before (see DictStoreState::kept), in one
// block: the ExpandedPage (`length` bytes and a 0 byte), then the search
// table, `count` 16-bit offsets from the next even byte on. The table is
// there when the words are in order under the built-in collation: every
// word starts with the same `shared` bytes with ASCII letter case folded,
// and Starts()[i] is the offset of the 0 byte before word i.
struct KeptPage {
	std::unique_ptr<uint16[]> block;
	int32 length = 0; // 0: nothing kept
	int32 count = 0;
	int32 shared = 0;
	int16 words = 0;
	bool inOrder = false; // PageWordsInOrder of the text

	char* Text() const { return reinterpret_cast<char*>(block.get()); }
	const uint16* Starts() const { return block.get() + (length + 2) / 2; }
};

struct DictStoreState {
	// The open file with the writes since the last save (DictFileImage.h).
	DictFileImage file;
	// Held while the file is open for writing (DictWriterLock.h).
	DictWriterLock writerLock;
	// How long an open for writing waits for another writer.
	bigtime_t writerWait = 2000000;
	// The open is read-only because this other process is writing (0: its
	// process id is not known).
	bool heldByOtherWriter = false;
	int32 otherWriter = 0;
	// A save found the file changed on disk by another program.
	bool changedOnDisk = false;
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
	// Raised at every change of which entries the table holds or of their
	// first pages; never 0. blockHints[p] is the entry that served page p
	// when the table was at cacheGeneration `generation`: while it still
	// is, that entry is what a bisection for p finds (one entry a page
	// met, 8 bytes each).
	struct BlockHint {
		uint32 generation = 0;
		int32 entry = 0;
	};
	uint32 cacheGeneration = 1;
	std::vector<BlockHint> blockHints;

	// Current page. rawPage is left stale when the page's text was kept
	// decoded (see `kept`); CurrentRawPage copies it in when needed.
	// DictPageText is pageBuffer (pageCapacity bytes, from GrowBlock) or,
	// when the page was made current from its kept page, that page's text,
	// which nothing changes: OwnPageText copies it into pageBuffer first.
	RawPage rawPage = {};
	char* pageBuffer = nullptr;
	bool rawPageStale = false;
	// Raised by PageTextChanged at every change of DictPageText's bytes;
	// never 0.
	uint32 pageTextVersion = 1;
	int32 pageCapacity = 2500;
	int16 currentPage = -1;

	// Transfer buffer for moving pages.
	uint8* transfer = nullptr;
	int32 transferSize = 0;
	int32 transferPages = 0;

	int32 walkMark = 0;

	// Pages decoded before, by page number, so that a page made current
	// again costs a copy instead of a decoding, and its search a bisection of
	// its table. A page is kept only while the last memory probe succeeded;
	// all are dropped when the cache has to recycle a block, and a page
	// whenever it is written, and all when the cache is emptied.
	std::vector<KeptPage> kept;
	std::vector<uint16> keepStarts; // KeepPage's room for a page's offsets
	// The text version at which the current page was made current from its
	// kept page: its table holds while pageTextVersion has not moved on.
	uint32 keptTextVersion = 0;

	// The last searches of the master index and of the current page.
	ListSearchMemo indexSearch;
	ListSearchMemo pageSearch;

	// The offset of the 0 byte before each entry of the key area, built on
	// the first search after each change (ForgetIndexSearch); searched by
	// entry instead of by byte when the keys are in strict built-in order.
	std::vector<int32> indexEntries;
	std::vector<uint64> indexPrefixes; // DictFoldedPrefix of each entry's key
	// indexBuckets[b]: the first entry whose key's first byte, case folded,
	// is b or above (257 of them).
	std::vector<int32> indexBuckets;
	bool indexEntriesBuilt = false;
	bool indexEntriesUsable = false;
	size_t lastIndexEntry = 0; // where the last search by entry ended

	// Whether the current page's words are in strict built-in order, as of
	// text version pageOrderVersion (0: not known), and where the last
	// search of it ended, as of pageLastVersion.
	bool pageInOrder = false;
	uint32 pageOrderVersion = 0;
	int32 pageLast = 0;
	uint32 pageLastVersion = 0;

	uint8* KeyArea() const { return indexBlock + kIndexFieldsSize; }
};

extern DictStoreState gDict;

// Cache and memory.
void AllocatePageText();
void InitCache();
void EmptyCache();
void FreeCache();
void ReadPage(int32 page, RawPage* destination);
// Whoever changes the bytes of DictPageText calls this (page searches
// remember the text they searched by its version).
void PageTextChanged();
// Makes DictPageText the page buffer, copying the current page's kept text
// into it when it was that. Whoever changes DictPageText's bytes calls it
// first, and so does whoever drops a kept text.
void OwnPageText();
// OwnPageText, then grows the page buffer by delta bytes (GrowBlock);
// false when the memory cannot be had.
bool GrowPageText(int32 delta);
// The current page in file form, brought up to date first when LoadPage
// left it stale.
RawPage& CurrentRawPage();
void WritePage(int32 page, const RawPage& source);
// Makes `page` current, writing a changed current page back first.
void LoadPage(int32 page);
void AllocateTransferBuffer();
void FreeTransferBuffer();

// Master index. An entry is named by the offset of the 0 byte before it.
// Searches the key area: the entry equal to word, else the one with the
// greatest key before it, else the first. *exact tells which.
int32 FindKey(const char* word, bool* exact);
// Drops what FindKey remembers of its last search. Every change of the key
// area's bytes or of keyAreaEnd calls it before the next search.
void ForgetIndexSearch();
// True when the words of an expanded page are in strictly rising built-in
// order.
bool PageWordsInOrder(const char* text, int32 length);
// Keeps text[0..length) (an ExpandedPage of `words` words) in `page`, with
// its order and its search table.
void KeepPage(KeptPage& page, const char* text, int32 length, int16 words);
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
bool ReadHeader();
void WriteIndex();
// Writes `length` bytes at `offset` of the dictionary file (in memory until
// the next save), classifying a failure (DiskErrorOrLocked). False when it
// failed.
bool WriteDictBytes(int64 offset, const void* data, int32 length);
// Puts the writes made since the last save on the disk, replacing the file
// whole. A failure is reported (locked, disk full, or fatal).
void CommitDictFile();

// Frees every buffer of the open dictionary and closes its file, without
// saving. Leaves the store closed.
void ReleaseDictionary();
// Saves what is pending: the index, the current page, and the index again
// when writing the page changed it.
void SavePending();
// The key of the page last emptied by DictDeleteWord.
const char* DictEmptiedPageKey();
