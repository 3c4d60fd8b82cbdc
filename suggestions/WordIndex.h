#pragma once

// The word index of the ranked suggestions: every word of the open
// dictionary, lowercased, in a trie held in memory, with how common each
// word is. It is built from the dictionary the first time it is needed and
// again whenever the open dictionary is another one or its word count has
// changed (a word added or deleted).
//
// Commonness comes from an optional companion file next to the dictionary
// (or in the program's folder): its name is the dictionary's with
// ".levels" in place of ".lxqd". Layout, UTF-8 text, one word a line:
//     WORD TAB LEVEL
// LEVEL is a size level of the word lists the dictionary is made from (10:
// the most common words, up to 95: the rarest); the lowest level given for a
// word counts. Words it does not list count as rare. Without the file every
// word counts as rare and the ranking goes by spelling alone.
//
// Used with DictStoreLock held (building walks the store).

#include <string>
#include <vector>

#include "kit/support/SupportDefs.h"

class GuessCost;

// How common a word is: 1 (most common) to kLevelRare; 0 for no word.
constexpr uint8 kLevelRare = 11;

class WordIndex {
public:
	// Visits every word within `maxCost` of a misspelled word; `cost` is the
	// weighted edit distance (GuessCost.h) of the word to it.
	class Visitor {
	public:
		virtual ~Visitor() = default;
		virtual void Visit(const char* lowered, int32 cost, uint8 level) = 0;
	};

	// The index of the open dictionary, built or rebuilt as needed; null
	// when no dictionary is open.
	static const WordIndex* ForOpenDictionary();
	// Frees the index (the next use builds it again).
	static void Release();

	// The words within `maxCost` of the misspelled word of `cost`. Words
	// that begin with another sound than the misspelled word are searched
	// within one plain edit only: people seldom get the first letter wrong,
	// and most of the walk's time goes there.
	void Search(const GuessCost& cost, int32 maxCost, Visitor& visitor) const;
	// The words that begin with the bytes `prefix` (lowercased) and go on
	// with one letter of LetterClasses row rows[k] for each k, each letter
	// taking its immediate repeats with it, as MatchPattern matches a
	// pattern of class entries (PatternSearch.h); appended to `out`.
	void MatchClasses(const char* prefix, const uint8* rows, int32 count, std::vector<std::string>& out) const;

	// The level of a lowercased word, or 0 when it is not in the index.
	uint8 LevelOf(const char* lowered) const;

	size_t NodeCount() const { return fLabel.size(); }

private:
	void Build();
	void ReadLevels(const std::string& path);
	int32 FindNode(const char* lowered) const;

	// Node n's children are the nodes fFirstChild[n] ..
	// fFirstChild[n] + fChildCount[n] - 1, sorted by label; node 0 is the
	// root. fLevel[n] is the level of the word that ends at n, or 0.
	std::vector<uint32> fFirstChild;
	std::vector<uint8> fLabel;
	std::vector<uint8> fChildCount;
	std::vector<uint8> fLevel;
	std::string fPath;
	uint32 fWordCount = 0;
};
