#pragma once

// The fixed tables of the suggestion rules: letter classes, two-letter
// spellings of single letters, the vowel wildcard set and the keyboard
// layout. They are the same for every dictionary language; the store fills
// them (SetupCharacterTables calls SetupSuggestionTables) each time a
// dictionary is opened, and the suggestions only read them.

#include "kit/support/SupportDefs.h"

constexpr int kLetterClassCount = 36;
// The class-row limit of the extended vowel rule.
constexpr int kVowelClassLimit = 8;
constexpr int kDigraphCount = 39;
constexpr int kKeyboardRows = 5;
constexpr int kKeyboardColumns = 12;

// LetterClasses[row], 0-terminated.
extern char LetterClasses[kLetterClassCount][8];

struct DigraphPair {
	char letter;
	char spelling[3]; // two letters and a 0
};
extern DigraphPair DigraphTable[kDigraphCount];

extern char VowelWildcardSet[9];

struct KeyPosition {
	int8 row;
	int8 column;
};
// KeyPositions[letter - 'a'].
extern KeyPosition KeyPositions[26];

// A cell holds a byte or 0.
extern char KeyboardGrid[kKeyboardRows][kKeyboardColumns];

void SetupSuggestionTables();

// The first LetterClasses row that holds `b`, or -1 when none does.
int LetterClassOf(uint8 b);
