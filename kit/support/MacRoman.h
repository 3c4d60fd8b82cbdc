#pragma once

// Mac Roman, the program's character set for text it checks and stores,
// and its conversion to and from UTF-8 at the program's boundary. Bytes
// 0x00-0x7F are ASCII; 0x80-0xFF follow Apple's table (0xDB is the euro
// sign, 0xF0 the Apple logo at U+F8FF).

#include <string>
#include <string_view>

#include "kit/support/SupportDefs.h"

// The Unicode code point of a Mac Roman byte.
uint32 MacRomanToUnicode(uint8 byte);

// The Mac Roman byte of a code point; false when Mac Roman lacks it.
bool UnicodeToMacRoman(uint32 codePoint, uint8* byte);

// Every byte becomes its character in UTF-8.
std::string MacRomanToUtf8(std::string_view macRoman);

// Converts valid UTF-8 to Mac Roman. Returns false, leaving `out` with what
// was converted so far, at the first character Mac Roman lacks or the first
// invalid UTF-8 sequence.
bool Utf8ToMacRoman(std::string_view utf8, std::string* out);

// Converts UTF-8 for showing (a file or program name in an alert): every
// character Mac Roman lacks, a NUL and every byte that is not UTF-8 become
// `missing`.
std::string Utf8ToMacRomanShown(std::string_view utf8, char missing = '?');

// Decodes one UTF-8 character at text[*offset] and advances *offset past it.
// False (offset unchanged) for an invalid or cut-off sequence.
bool DecodeUtf8(std::string_view text, size_t* offset, uint32* codePoint);
