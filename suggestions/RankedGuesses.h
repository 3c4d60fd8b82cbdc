#pragma once

// The ranked guess list: collects the candidates of every strategy for one
// questioned word, adds the words the word index finds near it, gives each
// one score and hands them on best first.
//
// The score is the weighted edit distance (GuessCost.h) from the
// misspelled word, plus a little for a rarer word (WordIndex.h), for a
// different first letter, for a word the dictionary holds only with
// capitals when the question has none, and for a split into two words.
// Lower is better; ties keep the order in which the candidates came.
//
// Used inside GenerateSuggestions, with DictStoreLock held.

#include <string>
#include <vector>

#include "suggestions/GuessCost.h"
#include "suggestions/GuessSink.h"

class RankedGuesses : public GuessSink {
public:
	// Where the candidates offered next come from.
	enum class Source {
		kVariant, // the question itself with other capitals or a period
		kStrategy, // the other fixed strategies
	};

	// `question` as the generator works on it (its first letter as typed);
	// `capitalQuestion`: the question began with a capital.
	RankedGuesses(const char* question, bool capitalQuestion);

	void SetSource(Source source) { fSource = source; }
	// Writes typographic apostrophes in place of straight ones in every
	// guess handed on (the question was typed with them).
	void SetCurlyApostrophes(bool curly) { fCurly = curly; }

	void offerGuess(GuessBuffer& guess, bool allCaps) override;

	// The words the phonetic pattern `pattern` (two literal bytes, then
	// class entries) matches, found in the word index: the first
	// kPatternSearchMatches of them in dictionary order, as PatternSearch
	// would find them walking the dictionary.
	void AddClassMatches(const GuessBuffer& pattern);

	// The dictionary's words within two edits of the question.
	void AddIndexCandidates();

	// A hyphenated guess made of the question's parts with some of them
	// corrected, with the score its corrections earned.
	void AddCompound(const std::string& text, int32 score);

	struct Ranked {
		std::string text;
		int32 score;
	};
	// The first `count` guesses OfferRanked would hand on, with their
	// scores (the question's capitals not applied).
	std::vector<Ranked> Best(size_t count);

	// Every candidate of the strategies and the best of the index, best
	// first, to `sink`.
	void OfferRanked(GuessSink& sink);

private:
	struct Candidate {
		std::string text; // as the dictionary writes it
		bool allCaps;
		bool fromStrategy;
		int32 score;
	};

	// Sorts the candidates best first.
	void Rank();

	int32 Score(const std::string& text, Source source) const;
	void AddStoredForms(const std::string& lowered, bool fromStrategy);
	// The spellings the dictionary holds of a lowercased word: as it is,
	// capitalized, in capitals.
	static void StoredForms(const std::string& lowered, std::vector<std::string>& out);
	void Add(const std::string& text, bool allCaps, bool fromStrategy, int32 score);

	std::string fLowered;
	GuessCost fCost;
	bool fCapitalQuestion;
	Source fSource = Source::kStrategy;
	bool fCurly = false;
	std::vector<Candidate> fCandidates;
};
