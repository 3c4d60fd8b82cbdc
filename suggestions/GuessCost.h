#pragma once

// The weighted edit distance between a misspelled word and a candidate,
// the spelling half of the ranking of suggestions. One plain edit (a letter
// inserted, dropped or replaced) costs kEditCost; the slips people make
// most cost less: a doubled letter written once or a single one twice, two
// letters swapped, a vowel for another, a key next to the right one, a
// letter for one that sounds alike, a letter for the same letter with an
// accent, and a few spellings of one sound for another ("f" for "ph",
// "k" for "ck", "shun" for "tion").
//
// The distance is computed a row at a time along the letters of the
// candidate, so that the word index can walk its trie and stop where every
// row entry is over a limit; Distance runs the same rows for one candidate.
// Both words are lowercased Mac Roman.

#include <vector>

#include "kit/support/SupportDefs.h"

constexpr int32 kEditCost = 100;
// Rows are kept for candidates of at most this many letters.
constexpr int32 kMaxCandidateLength = 64;

class GuessCost {
public:
	// `misspelled` lowercased; cut to 255 bytes.
	explicit GuessCost(const char* misspelled);

	int32 Length() const { return fLength; }

	// The row of the empty candidate into rows[0 .. Length()].
	void FirstRow(int32* rows) const;
	// Row `depth` (1 ..) for the candidate letters path[0 .. depth - 1],
	// from the rows before it: rows holds (depth + 1) rows of Length() + 1
	// entries. Returns the row's smallest entry; the distance of the whole
	// candidate is the row's last entry.
	int32 NextRow(int32* rows, const uint8* path, int32 depth) const;

	// The distance to one candidate (lowercased); candidates longer than
	// kMaxCandidateLength cost more than any limit.
	int32 Distance(const char* candidate) const;

	// Whether a candidate that begins with `letter` may begin with the
	// misspelled word's sound: the same letter, one that sounds alike, the
	// start of another spelling of its first sound, or its second letter.
	bool SameFirstSound(uint8 letter) const;

private:
	struct RuleMatch {
		const uint8* meant;
		int32 meantLength;
		int32 typedLength;
		int32 end; // the misspelled word's letters before `end` end with the rule's typed text
		int32 cost;
	};

	uint8 fWord[256] = {};
	int32 fLength = 0;
	std::vector<RuleMatch> fMatches;
	// fDrop[i]: the cost of the misspelled word's letter i being one too
	// many; fReplace[i][b]: of letter i typed for the letter b.
	std::vector<int32> fDrop;
	std::vector<const uint8*> fReplace;
};

// Whether two lowercased words begin with the same letter, or with letters
// or spellings that sound alike ("f" and "ph", "n" and "kn").
bool SameFirstSound(const char* typed, const char* meant);
