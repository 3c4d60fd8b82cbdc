#pragma once

// Makes a new dictionary file in normal order from a list of words (Mac
// Roman, any order, duplicates allowed). Pages are filled to
// kBuilderPageFill bytes of word stream so that added words do not split a
// page at once; the master index block and the page map together take at
// least 1536 bytes, so that every page has 2048 bytes of file after its
// start. The file type attribute is set.
//
// Words that the store could not hold (empty, longer than 50 bytes, or with
// a byte that cannot be added) are left out and listed in *rejected.

#include <string>
#include <vector>

#include "kit/support/SupportDefs.h"

constexpr int32 kBuilderPageFill = 460;

struct DictBuildResult {
	int32 words = 0;
	int32 pages = 0;
	std::vector<std::string> rejected;
	// Words left out because a lookup could not find them where the order
	// puts them (see SortsBefore in the source).
	std::vector<std::string> unfindable;
};

// Writes the file at `path` (replacing it). B_OK or an error; *message says
// what failed. Checks the file by looking up every word through the store,
// which closes any open dictionary; the caller holds DictStoreLock or is
// the only user of the store.
status_t BuildDictionaryFile(const char* path, std::vector<std::string> words, DictBuildResult* result,
	std::string* message);

// True when the store can hold the word (the bytes DictInsertWord accepts).
bool IsStorableWord(const std::string& word);
