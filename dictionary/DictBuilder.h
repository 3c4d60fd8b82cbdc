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
};

// Writes the file at `path` (replacing it). B_OK or an error; *message says
// what failed. Every word kept is stored, in the collation of `language`
// (the built-in one for 1, the accented one above), which the header
// records. Does not use the store; sets up the character tables of
// `language`.
status_t BuildDictionaryFile(const char* path, std::vector<std::string> words, DictBuildResult* result,
	std::string* message, int16 language = 1);

// True when the store can hold the word (the bytes DictInsertWord accepts).
bool IsStorableWord(const std::string& word);
