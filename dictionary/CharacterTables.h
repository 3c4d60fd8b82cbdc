#pragma once

// The character tables shared by the store, the checker and the
// suggestions: the case maps, the suffix list of the dictionary's word
// stream and the collation of dictionaries whose language is not 1. Bytes
// from 0x80 up are Mac Roman.
//
// SetupCharacterTables rebuilds the language-dependent tables (and the
// suggestion tables) each time a dictionary is opened; in between they are
// only read. The case maps are fixed.

#include "kit/support/SupportDefs.h"

constexpr int kSuffixCount = 20;
constexpr int kSuffixLength = 8;

// SuffixList[k] is suffix number k of the word stream, 0-terminated.
extern char SuffixList[kSuffixCount][kSuffixLength + 1];

// Weights 1..119 of the alternative collation; 0 for unlisted bytes.
extern uint8 CollationWeights[256];

void SetupCharacterTables(int16 language);

uint8 ToUpperByte(uint8 b);
uint8 ToLowerByte(uint8 b);

// True when a and b form a case pair or differ only in ASCII letter case.
bool AreCasePartners(uint8 a, uint8 b);

// True for an upper-case byte that has a lower-case partner (ASCII A-Z and
// the upper-case members of the Mac Roman pairs).
bool IsUpperWithPartner(uint8 b);

// The letter without its accent for the accented letters of Mac Roman
// (0x8E e-acute -> 'e', 0x80 A-diaeresis -> 'A'); every other byte as it is.
uint8 BaseLetterByte(uint8 b);

// The word comparison of dictionaries whose language is not 1: negative
// when a sorts before b, 0 only for equal strings. A total order: the bytes
// by the weight of their upper-case form (bytes without a weight first,
// among themselves by value), then the first difference between case
// partners, upper case first.
int16 CompareAccented(const char* a, const char* b);
