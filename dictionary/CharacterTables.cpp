#include "dictionary/CharacterTables.h"

#include <cstring>
#include <string>

#include "dictionary/SuggestionTables.h"
#include "kit/support/MacRoman.h"

char SuffixList[kSuffixCount][kSuffixLength + 1];
uint8 CollationWeights[256];

namespace {

constexpr const char* kBuiltInSuffixes[kSuffixCount] = {"", "s", "es", "ed", "ies", "ing", "er", "est", "ly",
	"'s", "al", "less", "able", "ness", "like", "ous", "ment", "ible", "lessness", ""};

// Lower-case byte, upper-case byte.
constexpr uint8 kCasePairs[22][2] = {{0x87, 0xE7}, {0x88, 0xCB}, {0x89, 0xE5}, {0x8A, 0x80}, {0x8C, 0x81},
	{0x8E, 0x83}, {0x8F, 0xE9}, {0x90, 0xE6}, {0x91, 0xE8}, {0x92, 0xEA}, {0x93, 0xED}, {0x94, 0xEB},
	{0x95, 0xEC}, {0x97, 0xEE}, {0x98, 0xF1}, {0x99, 0xEF}, {0x9A, 0x85}, {0x9C, 0xF2}, {0x9D, 0xF4},
	{0x9E, 0xF3}, {0x9F, 0x86}, {0xBE, 0xAE}};

// The alternative collation's order, lightest first (UTF-8 here, stored as
// Mac Roman bytes).
constexpr const char* kCollationOrder = "0123456789"
										"AÅÀÁÄÂÃaáàâäåãÆæBßbCÇcçDdEÉÈÊËeéèêëFfGgHhIÍÌÎÏiíìîïJjKkLlMmNÑnñ"
										"OÓÒÔÖoóòôöŒœPpQqRrSsTtUÚÙÛÜuúùûüVvWwXxYyZz-'.,";

struct CaseMaps {
	uint8 upper[256];
	uint8 lower[256];

	CaseMaps()
	{
		for (int b = 0; b < 256; b++) {
			upper[b] = uint8(b);
			lower[b] = uint8(b);
		}
		for (int b = 'a'; b <= 'z'; b++) {
			upper[b] = uint8(b - 32);
			lower[b - 32] = uint8(b);
		}
		for (const auto& pair : kCasePairs) {
			upper[pair[0]] = pair[1];
			lower[pair[1]] = pair[0];
		}
	}
};

const CaseMaps sCaseMaps;

void FillSuffixes(const char* const* suffixes)
{
	for (int k = 0; k < kSuffixCount; k++) {
		memset(SuffixList[k], 0, sizeof(SuffixList[k]));
		strncpy(SuffixList[k], suffixes[k], kSuffixLength);
	}
}

void FillCollationWeights()
{
	memset(CollationWeights, 0, sizeof(CollationWeights));
	std::string bytes;
	Utf8ToMacRoman(kCollationOrder, &bytes);
	for (size_t i = 0; i < bytes.size(); i++)
		CollationWeights[uint8(bytes[i])] = uint8(i + 1);
}

} // namespace

void SetupCharacterTables(int16 language)
{
	// No per-language suffix lists are carried: every language uses the
	// built-in list, so that what this program writes it reads back.
	FillSuffixes(kBuiltInSuffixes);
	if (language > 1)
		FillCollationWeights();
	SetupSuggestionTables();
}

uint8 ToUpperByte(uint8 b)
{
	return sCaseMaps.upper[b];
}

uint8 ToLowerByte(uint8 b)
{
	return sCaseMaps.lower[b];
}

uint8 BaseLetterByte(uint8 b)
{
	// Mac Roman 0x80-0x9F, then the accented capitals above 0xAF.
	static const char kLow[] = "AACENOUaaaaaaceeeeiiiinooooouuuu";
	if (b >= 0x80 && b <= 0x9F)
		return uint8(kLow[b - 0x80]);
	switch (b) {
	case 0xAF: return 'O';
	case 0xBF: return 'o';
	case 0xCB: case 0xCC: case 0xE5: case 0xE7: return 'A';
	case 0xCD: case 0xEE: case 0xEF: case 0xF1: return 'O';
	case 0xD8: return 'y';
	case 0xD9: return 'Y';
	case 0xE6: case 0xE8: case 0xE9: return 'E';
	case 0xEA: case 0xEB: case 0xEC: case 0xED: return 'I';
	case 0xF2: case 0xF3: case 0xF4: return 'U';
	default: return b;
	}
}

bool AreCasePartners(uint8 a, uint8 b)
{
	return a != b && (sCaseMaps.upper[a] == b || sCaseMaps.lower[a] == b);
}

bool IsUpperWithPartner(uint8 b)
{
	return sCaseMaps.lower[b] != b;
}

int16 CompareAccented(const char* a, const char* b)
{
	const uint8* x = reinterpret_cast<const uint8*>(a);
	const uint8* y = reinterpret_cast<const uint8*>(b);
	int caseOrder = 0;
	for (;; x++, y++) {
		if (*x == *y) {
			if (*x == 0)
				return int16(caseOrder);
			continue;
		}
		if (AreCasePartners(*x, *y)) {
			// Remembered, and deciding only when the words are otherwise
			// equal: the first case difference, upper case first.
			if (caseOrder == 0) {
				bool ascii = *x < 0x80 && *y < 0x80;
				caseOrder = ascii ? int(*x) - int(*y) : int(CollationWeights[*x]) - int(CollationWeights[*y]);
			}
			continue;
		}
		int order = int(CollationWeights[ToUpperByte(*x)]) - int(CollationWeights[ToUpperByte(*y)]);
		// Bytes without a weight (the end of a word among them) sort
		// before every letter, among themselves by their value.
		return int16(order != 0 ? order : int(*x) - int(*y));
	}
}
