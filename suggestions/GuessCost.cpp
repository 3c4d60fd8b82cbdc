#include "suggestions/GuessCost.h"

#include <algorithm>
#include <cstring>

#include "dictionary/CharacterTables.h"
#include "dictionary/SuggestionTables.h"

namespace {

constexpr int32 kDoubledCost = 50; // a doubled letter written once, or a single one twice
constexpr int32 kSwapCost = 65; // two neighbouring letters swapped
constexpr int32 kVowelCost = 65; // a vowel for another
constexpr int32 kKeyCost = 75; // a key next to the right one
constexpr int32 kSoundCost = 75; // a letter for one that sounds alike
constexpr int32 kAccentCost = 15; // the same letter with or without an accent
constexpr int32 kApostropheCost = 40; // the apostrophe left out ("dont")
constexpr int32 kQuCost = 40; // the u after q left out
constexpr int32 kVowelMissingCost = 80; // a vowel left out
constexpr int32 kFar = 1 << 20;

// One sound spelled another way: `typed` in the misspelled word stands for
// `meant` in the candidate.
struct SoundRule {
	const char* typed;
	const char* meant;
	int32 cost;
};

const SoundRule kSoundRules[] = {
	{"f", "ph", 40},
	{"ph", "f", 40},
	{"k", "ck", 35},
	{"c", "ck", 35},
	{"k", "ch", 60},
	{"ch", "k", 60},
	{"w", "wh", 40},
	{"n", "kn", 45},
	{"n", "gn", 50},
	{"r", "wr", 45},
	{"s", "sc", 50},
	{"sc", "s", 50},
	{"shun", "tion", 50},
	{"shun", "sion", 50},
	{"sion", "tion", 45},
	{"tion", "sion", 45},
	{"ks", "x", 55},
	{"x", "ks", 55},
	{"x", "cks", 60},
	{"oo", "u", 60},
	{"u", "oo", 60},
	{"ee", "ea", 45},
	{"ea", "ee", 45},
	{"ie", "y", 60},
	{"y", "ie", 60},
	{"j", "dg", 55},
	{"nu", "pneu", 60},
	{"cs", "x", 55},
	{"sh", "ti", 60},
	{"sh", "ci", 60},
	{"ght", "t", 60},
	{"t", "ght", 60},
};

inline bool IsVowel(uint8 b)
{
	return b == 'a' || b == 'e' || b == 'i' || b == 'o' || b == 'u';
}

bool SoundAlike(uint8 a, uint8 b)
{
	static const char* const kPairs[] = {"ck", "cs", "sz", "gj", "iy", "qk", "dt", "bp", "mn", "fv"};
	for (const char* pair : kPairs) {
		if ((a == uint8(pair[0]) && b == uint8(pair[1])) || (a == uint8(pair[1]) && b == uint8(pair[0])))
			return true;
	}
	return false;
}

// Keys that touch on the keyboard: the same row one column apart, or the
// row above or below at the columns the keyboard's stagger puts next to it.
struct KeyNeighbours {
	bool of[26][26] = {};

	KeyNeighbours()
	{
		SetupSuggestionTables();
		for (int a = 0; a < 26; a++) {
			for (int b = 0; b < 26; b++) {
				KeyPosition p = KeyPositions[a];
				KeyPosition q = KeyPositions[b];
				int dr = q.row - p.row;
				int dc = q.column - p.column;
				of[a][b] = (dr == 0 && (dc == 1 || dc == -1)) || (dr == -1 && (dc == 0 || dc == 1))
					|| (dr == 1 && (dc == 0 || dc == -1));
			}
		}
	}
};

bool KeysTouch(uint8 a, uint8 b)
{
	static const KeyNeighbours neighbours;
	if (a < 'a' || a > 'z' || b < 'a' || b > 'z')
		return false;
	return neighbours.of[a - 'a'][b - 'a'];
}

int32 ReplaceCost(uint8 typed, uint8 meant)
{
	if (typed == meant)
		return 0;
	if (BaseLetterByte(typed) == BaseLetterByte(meant))
		return kAccentCost;
	if (IsVowel(typed) && IsVowel(meant))
		return kVowelCost;
	if (KeysTouch(typed, meant))
		return kKeyCost;
	if (SoundAlike(typed, meant))
		return kSoundCost;
	return kEditCost;
}

// The cost of the candidate's letter path[depth - 1] that the misspelled
// word lacks.
inline int32 MissingCost(const uint8* path, int32 depth)
{
	if (path[depth - 1] == '\'')
		return kApostropheCost;
	if (depth >= 2 && path[depth - 2] == path[depth - 1])
		return kDoubledCost;
	if (depth >= 2 && path[depth - 2] == 'q' && path[depth - 1] == 'u')
		return kQuCost;
	if (IsVowel(path[depth - 1]))
		return kVowelMissingCost;
	return kEditCost;
}

// ReplaceCost of every pair of bytes, worked out once.
struct ReplaceCosts {
	uint8 of[256][256];

	ReplaceCosts()
	{
		for (int typed = 0; typed < 256; typed++) {
			for (int meant = 0; meant < 256; meant++)
				of[typed][meant] = uint8(ReplaceCost(uint8(typed), uint8(meant)));
		}
	}
};

const uint8* ReplaceCostsOf(uint8 typed)
{
	static const ReplaceCosts costs;
	return costs.of[typed];
}

} // namespace

GuessCost::GuessCost(const char* misspelled)
{
	fLength = int32(strnlen(misspelled, 255));
	memcpy(fWord, misspelled, size_t(fLength));
	for (const SoundRule& rule : kSoundRules) {
		const int32 length = int32(strlen(rule.typed));
		for (int32 start = 0; start + length <= fLength; start++) {
			if (memcmp(fWord + start, rule.typed, size_t(length)) == 0) {
				fMatches.push_back({reinterpret_cast<const uint8*>(rule.meant), int32(strlen(rule.meant)), length,
					start + length, rule.cost});
			}
		}
	}
	fDrop.resize(size_t(fLength));
	fReplace.resize(size_t(fLength));
	for (int32 i = 0; i < fLength; i++) {
		const uint8 b = fWord[i];
		if (b == '\'')
			fDrop[size_t(i)] = kApostropheCost;
		else if ((i > 0 && fWord[i - 1] == b) || (i + 1 < fLength && fWord[i + 1] == b))
			fDrop[size_t(i)] = kDoubledCost;
		else
			fDrop[size_t(i)] = kEditCost;
		fReplace[size_t(i)] = ReplaceCostsOf(b);
	}
}

void GuessCost::FirstRow(int32* rows) const
{
	rows[0] = 0;
	for (int32 i = 1; i <= fLength; i++)
		rows[i] = rows[i - 1] + fDrop[size_t(i - 1)];
}

int32 GuessCost::NextRow(int32* rows, const uint8* path, int32 depth) const
{
	const int32 width = fLength + 1;
	int32* row = rows + depth * width;
	const int32* above = row - width;
	const uint8 letter = path[depth - 1];
	for (int32 i = 0; i <= fLength; i++)
		row[i] = kFar;
	for (const RuleMatch& match : fMatches) {
		if (match.meant[match.meantLength - 1] != letter || match.meantLength > depth
			|| memcmp(path + depth - match.meantLength, match.meant, size_t(match.meantLength)) != 0)
			continue;
		const int32 from = rows[(depth - match.meantLength) * width + match.end - match.typedLength] + match.cost;
		row[match.end] = std::min(row[match.end], from);
	}
	const int32 missing = MissingCost(path, depth);
	row[0] = std::min(row[0], above[0] + missing);
	int32 smallest = row[0];
	const uint8 before = depth >= 2 ? path[depth - 2] : 0;
	const int32* twoAbove = depth >= 2 ? rows + (depth - 2) * width : nullptr;
	for (int32 i = 1; i <= fLength; i++) {
		const uint8 typed = fWord[i - 1];
		int32 cost = std::min(row[i], above[i - 1] + fReplace[size_t(i - 1)][letter]);
		cost = std::min(cost, above[i] + missing);
		cost = std::min(cost, row[i - 1] + fDrop[size_t(i - 1)]);
		if (twoAbove != nullptr && i >= 2 && typed == before && fWord[i - 2] == letter && typed != letter)
			cost = std::min(cost, twoAbove[i - 2] + kSwapCost);
		row[i] = cost;
		smallest = std::min(smallest, cost);
	}
	return smallest;
}

int32 GuessCost::Distance(const char* candidate) const
{
	const int32 length = int32(strnlen(candidate, 256));
	if (length > kMaxCandidateLength)
		return kFar;
	std::vector<int32> rows(size_t((length + 1) * (fLength + 1)));
	FirstRow(rows.data());
	const uint8* path = reinterpret_cast<const uint8*>(candidate);
	for (int32 depth = 1; depth <= length; depth++)
		NextRow(rows.data(), path, depth);
	return rows[size_t(length * (fLength + 1) + fLength)];
}

bool SameFirstSound(const char* typed, const char* meant)
{
	const uint8 a = uint8(typed[0]);
	const uint8 b = uint8(meant[0]);
	if (BaseLetterByte(a) == BaseLetterByte(b) || SoundAlike(a, b))
		return true;
	// The first letter left out, or one put in front.
	if ((b != 0 && uint8(meant[1]) == a) || (a != 0 && uint8(typed[1]) == b))
		return true;
	for (const SoundRule& rule : kSoundRules) {
		if (strncmp(typed, rule.typed, strlen(rule.typed)) == 0 && strncmp(meant, rule.meant, strlen(rule.meant)) == 0)
			return true;
	}
	return false;
}

bool GuessCost::SameFirstSound(uint8 letter) const
{
	if (fLength == 0)
		return true;
	const uint8 first = fWord[0];
	if (BaseLetterByte(letter) == BaseLetterByte(first) || SoundAlike(letter, first))
		return true;
	if (fLength >= 2 && letter == fWord[1])
		return true;
	for (const RuleMatch& match : fMatches) {
		if (match.end == match.typedLength && match.meant[0] == letter)
			return true;
	}
	return false;
}
