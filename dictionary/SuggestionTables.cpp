#include "dictionary/SuggestionTables.h"

#include <cstring>

char LetterClasses[kLetterClassCount][8];
DigraphPair DigraphTable[kDigraphCount];
char VowelWildcardSet[9];
KeyPosition KeyPositions[26];
char KeyboardGrid[kKeyboardRows][kKeyboardColumns];

namespace {

constexpr const char* kLetterClasses[kLetterClassCount] = {"aeiouy", "eaiwy", "iaey", "oaeuw", "uaowy", "yeiu",
	"hik", "wouy", "scxz", "cksz", "kcqx", "fvp", "bpvf", "ckq", "xsc", "zsc", "gj", "dt", "l", "mn", "r", "-", ",",
	".", ";", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0o", "'"};

constexpr const char* kDigraphs[kDigraphCount] = {"aai", "aau", "aay", "aea", "aet", "aey", "aei", "jdg", "jgg",
	"nin", "eai", "eea", "tch", "mgm", "mlm", "mmb", "fph", "kch", "cch", "kqt", "kck", "uoo", "uoa", "hwh", "wwh",
	"eie", "yie", "oou", "uou", "xxc", "sps", "ded", "nng", "npn", "nnd", "xxc", "ses", "gng", "ded"};

constexpr const char* kKeyRows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};

} // namespace

void SetupSuggestionTables()
{
	memset(LetterClasses, 0, sizeof(LetterClasses));
	for (int row = 0; row < kLetterClassCount; row++)
		strcpy(LetterClasses[row], kLetterClasses[row]);

	for (int i = 0; i < kDigraphCount; i++) {
		DigraphTable[i].letter = kDigraphs[i][0];
		DigraphTable[i].spelling[0] = kDigraphs[i][1];
		DigraphTable[i].spelling[1] = kDigraphs[i][2];
		DigraphTable[i].spelling[2] = 0;
	}

	strcpy(VowelWildcardSet, "aeiouwhy");

	memset(KeyboardGrid, 0, sizeof(KeyboardGrid));
	memcpy(&KeyboardGrid[0][1], "1234567890", 10);
	for (int row = 0; row < 3; row++) {
		for (int i = 0; kKeyRows[row][i] != 0; i++) {
			char letter = kKeyRows[row][i];
			KeyPositions[letter - 'a'] = {int8(row + 1), int8(i + 1)};
			KeyboardGrid[row + 1][i + 1] = letter;
		}
	}
}

int LetterClassOf(uint8 b)
{
	if (b == 0)
		return -1;
	for (int row = 0; row < kLetterClassCount; row++) {
		if (strchr(LetterClasses[row], b) != nullptr)
			return row;
	}
	return -1;
}
