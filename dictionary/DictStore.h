#pragma once

// The dictionary store: the one open dictionary file, its page cache, the
// current page and the master index, as plain procedures over one
// process-wide record.
//
// Threads: the store takes no lock of its own. Every caller, on any thread,
// holds DictStoreLock (re-entrant) for the whole of its use of the store,
// including its reads of DictPageText, DictPageLength, DictWordsInPage,
// DictLastFound and DictPageDirty after an operation.
//
// Failures never come back as codes: recoverable ones are shown with
// ShowAlert, the rest take the fatal path (StorageErrors.h), which closes
// the dictionary (saving what it can) and abandons the program through the
// hooks of DictHooks.h.
//
// Words are 0-terminated Mac Roman byte strings. A position (`pos`) is an
// offset into DictPageText pointing at the first byte of a word.

#include <functional>
#include <string>

#include "kit/support/Locker.h"
#include "kit/support/SupportDefs.h"

extern BLocker DictStoreLock;

// The current page, decoded: a 0 byte, then each word and its 0 byte.
extern char* DictPageText;
// Bytes of DictPageText in use, the leading 0 included (1 for an empty page).
extern int32 DictPageLength;
extern int16 DictWordsInPage;
// Whether the last DictLookup found its word.
extern bool DictLastFound;
// The current page was changed since it was decoded.
extern bool DictPageDirty;

// mode 0: the configured dictionary (hook "dictname"); 1: `path`; 2: no
// candidate and no folder scan, the user is asked at once. Falls back to
// the first dictionary of the user's or the program's folder, then to
// asking the user; a read-only bundled dictionary is opened as the user's
// copy of it (WritableDictionaryFor);
// without any it ends the program ("Run Lexiquette when Dictionary is
// available. ").
void DictOpen(int16 mode, const char* path);

// The first dictionary of the user's folder, else of the program's folder,
// each in name order (links not followed; see DictFolders.h); empty when
// there is none.
std::string FindDictionaryInProgramFolder();

// The file type of dictionary files.
extern const char* const kDictionaryFileType;

// Negative when key sorts before word, positive after, 0 only for equal
// bytes; the collation of the open dictionary's language.
int16 DictCompare(const char* key, const char* word);
// The same for a given language (1: built in; 2 and above: CompareAccented).
int16 DictCompareForLanguage(int16 language, const char* key, const char* word);

// The first eight bytes of a word with ASCII letter case folded, as a
// big-endian number padded with 0 bytes. Under the built-in collation
// (language 1) two words whose prefixes differ sort as their prefixes do.
inline uint64 DictFoldedPrefix(const char* word)
{
	uint64 prefix = 0;
	int n = 0;
	for (; n < 8; n++) {
		uint8 b = uint8(word[n]);
		if (b == 0)
			break;
		if (b >= 'a' && b <= 'z')
			b = uint8(b - 32);
		prefix = (prefix << 8) | b;
	}
	return n == 0 ? 0 : prefix << (8 * (8 - n));
}

// The bisection of lookups over a 0-separated list text[0..end] (text[0]
// and text[end] are 0 bytes; each item's word starts `skip` bytes after the
// 0 byte before it: 3 in the key area, 1 in a page), in the collation of
// `language`. The offset of the 0 byte before the item equal to key, else
// before the item with the greatest word below it, else 0; *exact tells
// whether the item is equal. For checking files without the store.
int32 DictSearchList(int16 language, const char* text, int32 end, int32 skip, const char* key, bool* exact);

// Finds the page that can hold `word`, makes it current and searches it.
// pos is the word's offset when found; otherwise that of the greatest word
// before it, or 1 when it sorts before every word of the page.
bool DictLookup(const char* word, int32& pos);

// The page the master index lists after the page where `word` belongs, or
// -1 when that is the last page.
int16 DictPageAfter(const char* word);

void DictWalkReset();
// pos while it is inside the current page; otherwise moves to the next page
// and returns 1, or -1 at the end (or when the next page is not above the
// walk mark).
int32 DictWalk(int32 pos);

// Calls `visit` with every stored word in dictionary order, walking from
// the first word (DictWalkReset, DictLookup, DictWalk), until it returns
// false. The word is valid only during the call, which must not change the
// store; the walk leaves its last page current.
void DictForEachWord(const std::function<bool(const char* word)>& visit);

// The user's Add Word: alerts when locked or too long (cut to 50 bytes).
void DictAddWord(const char* text);
// Puts the word into the current page in memory unless it is there already
// or holds a byte that cannot be stored.
void DictInsertWord(const char* word);
// Removes `word`, found at `pos` by a DictLookup just before; nothing when
// the word at pos is not `word`.
void DictDeleteWord(const char* word, int32 pos);

bool DictIsLocked();
void DictMarkLocked();

// Writes the current page back while it has changes.
void DictFlushPage();
// Writes the index and the current page and puts the file on the disk,
// replacing it whole (after a crash at any moment the file is the last
// saved version or this one); nothing once a check run has finished
// (DictHooks' runFinishedOnce).
void DictSave();
// True while changes made to the open dictionary have not all reached the
// disk (the current page, the index, or a save that failed).
bool DictHasUnsavedChanges();
// Saves everything pending (whatever runFinishedOnce says), frees the cache
// and every buffer, and closes the file. Nothing when no dictionary is open.
void DictClose();

// Tries a 60000-byte allocation and records whether the cache may grow.
void ProbeMemory();
// True when a page is current (decoded in DictPageText).
bool DictPageInMemory();

// Read-only views of the open dictionary, for the dictionary view and lxq.
bool DictIsOpen();
const char* DictPath();
int16 DictLastPage();
int16 DictLastEntry();
int16 DictLanguage();
uint16 DictIndexCapacity();
uint16 DictKeyAreaEnd();
uint32 DictWordCount();
int16 DictCurrentPage();
// The number of the last entry whose key sorts at or before `word`, 0 when
// none does.
int16 DictFindEntry(const char* word);
// The key of entry k (0..DictLastEntry()), or null.
const char* DictEntryKey(int16 entry);
// The page named by entry k, or -1.
int16 DictEntryPage(int16 entry);

// A dictionary opened for writing is held by a lock between processes
// until it is closed (DictWriterLock.h); an open for writing while another
// program holds it waits a moment, then opens the file read-only (locked).
// Readers never wait.
enum dict_access {
	DICT_READ_WRITE, // read-write, falling back to read-only (locked)
	DICT_READ_ONLY,
};

enum dict_open_status {
	DICT_OPEN_OK,
	DICT_OPEN_FAILED, // the file cannot be opened; *error holds the platform error
	DICT_OPEN_INVALID, // not a dictionary
};

// True when the open dictionary is read-only because another program had
// it open for writing; *pid is that program's process id (0 when unknown).
bool DictHeldByAnotherWriter(int32* pid);

// Opens exactly `path` (no folder scan, no asking, no name recorded),
// closing the open dictionary first. For tools; DictOpen is built on it.
dict_open_status DictOpenFile(const char* path, dict_access access, int32* error);
