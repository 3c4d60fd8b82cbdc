#pragma once

// Checks a dictionary file against every invariant of the format, reading
// the file itself (not through the store): the header, the master index's
// offsets and terminators, page codes, pageUsed, each page's word stream
// (no word cut off, no shared prefix longer than the word before, sound
// continuation bytes), the order of words within and across pages, every
// word found by a lookup, keys equal to first words, every page named once or
// listed once as free, normal order (entry k names page k), the index
// capacity rule, and the 2048 bytes of file after every page start.

#include <string>

#include "kit/support/SupportDefs.h"

struct DictFileFigures {
	int32 lastPage = 0;
	int32 indexCapacity = 0;
	int32 language = 0;
	uint32 wordCount = 0;
	int32 lastEntry = 0;
	int32 keyAreaEnd = 0;
	int32 words = 0; // words stored in the pages named by the index
	int64 fileLength = 0;
};

// True when every invariant holds; otherwise false with the first that
// fails in *message. *figures is filled as far as the file could be read.
bool VerifyDictionaryFile(const char* path, DictFileFigures* figures, std::string* message);

// The languages this program has tables for: 1 English (built in), 2 French
// (the accented collation, with elision), 3 German and 4 Spanish (the
// accented collation).
constexpr int32 kHighestDictLanguage = 4;

// The checks a change relies on, without decoding or comparing words: the
// header (a language of this program), the file's length, the master
// index's fields, terminators and page codes, and every named page's
// pageUsed and word stream. True, with what is wrong in *damage, when the
// file was read and fails one; false when it is sound or cannot be read
// (opening it then says why).
bool DictFileIsDamaged(const char* path, std::string* damage);
