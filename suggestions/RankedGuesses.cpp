#include "suggestions/RankedGuesses.h"

#include <algorithm>
#include <cstring>

#include "checking/SpellingPass.h"
#include "dictionary/CharacterTables.h"
#include "dictionary/DictStore.h"
#include "dictionary/SuggestionTables.h"
#include "suggestions/GuessCost.h"
#include "suggestions/GenerateSuggestions.h"
#include "suggestions/PatternSearch.h"
#include "suggestions/WordIndex.h"

namespace {

// What a rarer word adds to its score, by level (WordIndex.h).
constexpr int32 kLevelPenalty[kLevelRare + 1] = {70, 0, 5, 12, 16, 24, 30, 38, 48, 56, 64, 70};
constexpr int32 kOtherFirstLetter = 30;
constexpr int32 kOnlyWithCapitals = 40;
constexpr int32 kSplitCost = 130; // the space of a split
constexpr int32 kShortPart = 100; // a part of one letter other than "a" and "i"
constexpr int32 kVariantScore = 5;
constexpr int32 kPossessive = 50;
// Words up to this level (WordIndex.h) count as common.
constexpr uint8 kCommonLevel = 3;
// A slip this cheap to a common word makes the wider walk needless.
constexpr int32 kCheapSlip = 70;
// The index adds at most this many words of its own to the list.
constexpr size_t kIndexGuesses = 10;

std::string Lowered(const std::string& text)
{
	std::string lowered = text;
	for (char& c : lowered)
		c = char(ToLowerByte(uint8(c)));
	return lowered;
}

bool HasCapital(const std::string& text)
{
	for (char c : text) {
		if (ToLowerByte(uint8(c)) != uint8(c))
			return true;
	}
	return false;
}

bool Found(const std::string& text)
{
	int32 pos;
	return DictLookup(text.c_str(), pos);
}

// The maximum cost of the index's walk for a question of `length` letters:
// two plain edits for words of five letters and more, fewer below.
int32 WalkLimit(size_t length)
{
	if (length <= 2)
		return kEditCost;
	if (length <= 4)
		return kEditCost + kEditCost / 2;
	if (length <= 8)
		return 2 * kEditCost;
	return 2 * kEditCost + kEditCost / 2;
}

bool KeysTouchOnGrid(uint8 typed, uint8 meant)
{
	if (typed < 'a' || typed > 'z')
		return false;
	const KeyPosition key = KeyPositions[typed - 'a'];
	const int r = key.row;
	const int c = key.column;
	const int around[6][2] = {{r, c - 1}, {r, c + 1}, {r - 1, c}, {r - 1, c + 1}, {r + 1, c - 1}, {r + 1, c}};
	for (const auto& cell : around) {
		if (cell[0] >= 0 && cell[0] < kKeyboardRows && cell[1] >= 0 && cell[1] < kKeyboardColumns
			&& KeyboardGrid[cell[0]][cell[1]] != 0 && uint8(KeyboardGrid[cell[0]][cell[1]]) == meant)
			return true;
	}
	return false;
}

// Whether `candidate` is one of the single slips the fixed strategies try:
// two neighbouring letters swapped, a letter dropped, a letter doubled, or
// a letter after the first replaced by a key around it.
bool IsSimpleSlip(const std::string& question, const std::string& candidate)
{
	const size_t n = question.size();
	if (candidate.size() + 1 == n) {
		for (size_t i = 0; i < n; i++) {
			if (question.compare(0, i, candidate, 0, i) == 0 && question.compare(i + 1, n, candidate, i, n) == 0)
				return true;
		}
		return false;
	}
	if (candidate.size() == n + 1) {
		for (size_t i = 0; i < n; i++) {
			if (candidate[i + 1] == question[i] && question.compare(0, i + 1, candidate, 0, i + 1) == 0
				&& question.compare(i, n, candidate, i + 1, n) == 0)
				return true;
		}
		return false;
	}
	if (candidate.size() != n)
		return false;
	size_t first = 0;
	while (first < n && question[first] == candidate[first])
		first++;
	if (first == n)
		return false;
	size_t last = n - 1;
	while (question[last] == candidate[last])
		last--;
	if (first == last)
		return first >= 1 && KeysTouchOnGrid(uint8(question[first]), uint8(candidate[first]));
	return last == first + 1 && question[first] == candidate[last] && question[last] == candidate[first];
}

struct Found_ {
	std::string lowered;
	int32 cost;
	uint8 level;
};

class Collect : public WordIndex::Visitor {
public:
	void Visit(const char* lowered, int32 cost, uint8 level) override { found.push_back({lowered, cost, level}); }
	std::vector<Found_> found;
};

} // namespace

RankedGuesses::RankedGuesses(const char* question, bool capitalQuestion)
	:
	fLowered(Lowered(question)),
	fCost(fLowered.c_str()),
	fCapitalQuestion(capitalQuestion)
{
}

int32 RankedGuesses::Score(const std::string& text, Source source) const
{
	if (source == Source::kVariant)
		return kVariantScore;
	const std::string lowered = Lowered(text);
	const WordIndex* index = WordIndex::ForOpenDictionary();
	const GuessCost& cost = fCost;
	int32 score;
	const size_t space = lowered.find(' ');
	if (space != std::string::npos) {
		std::string joined = lowered;
		joined.erase(space, 1);
		score = cost.Distance(joined.c_str()) + kSplitCost;
		for (const std::string& part : {lowered.substr(0, space), lowered.substr(space + 1)}) {
			if (part.size() == 1 && part != "a" && part != "i")
				score += kShortPart;
			score += index != nullptr ? 2 * kLevelPenalty[index->LevelOf(part.c_str())] : 0;
		}
	} else {
		score = cost.Distance(lowered.c_str());
		score += index != nullptr ? kLevelPenalty[index->LevelOf(lowered.c_str())] : 0;
	}
	if (!SameFirstSound(fLowered.c_str(), lowered.c_str()))
		score += kOtherFirstLetter;
	if (!fCapitalQuestion && HasCapital(text))
		score += kOnlyWithCapitals;
	// A possessive where the question has no apostrophe: a plural was meant
	// more often.
	if (lowered.size() > 2 && lowered.compare(lowered.size() - 2, 2, "'s") == 0 && fLowered.find('\'') == std::string::npos)
		score += kPossessive;
	return score;
}

void RankedGuesses::Add(const std::string& text, bool allCaps, bool fromStrategy, int32 score)
{
	for (Candidate& candidate : fCandidates) {
		if (candidate.text == text) {
			candidate.score = std::min(candidate.score, score);
			candidate.fromStrategy = candidate.fromStrategy || fromStrategy;
			return;
		}
	}
	fCandidates.push_back({text, allCaps, fromStrategy, score});
}

void RankedGuesses::offerGuess(GuessBuffer& guess, bool allCaps)
{
	if (guess.IsEmpty())
		return;
	const std::string text(guess.String());
	Add(text, allCaps, true, Score(text, fSource));
}

void RankedGuesses::AddIndexCandidates()
{
	const WordIndex* index = WordIndex::ForOpenDictionary();
	if (index == nullptr || fLowered.empty())
		return;
	// Most misspellings are one slip from a common word; the walk two slips
	// wide, which takes most of the time, is left out when one is found.
	Collect collect;
	const int32 limit = WalkLimit(fLowered.size());
	index->Search(fCost, std::min(limit, kEditCost), collect);
	const bool common = std::any_of(collect.found.begin(), collect.found.end(),
		[](const Found_& f) { return f.cost <= kCheapSlip && f.level <= kCommonLevel; });
	if (limit > kEditCost && !common) {
		collect.found.clear();
		index->Search(fCost, limit, collect);
	}
	// The slips the fixed strategies would find are all kept; of the rest,
	// a first ranking on the index's figures alone picks the ones worth
	// looking up for the dictionary's own spelling.
	std::vector<Found_> others;
	for (Found_& f : collect.found) {
		if (IsSimpleSlip(fLowered, f.lowered))
			AddStoredForms(f.lowered, true);
		else if (f.lowered != fLowered)
			others.push_back(std::move(f));
	}
	auto rough = [this](const Found_& f) {
		int32 score = f.cost + kLevelPenalty[f.level];
		if (!SameFirstSound(fLowered.c_str(), f.lowered.c_str()))
			score += kOtherFirstLetter;
		return score;
	};
	std::stable_sort(others.begin(), others.end(), [&](const Found_& a, const Found_& b) { return rough(a) < rough(b); });
	if (others.size() > 2 * kIndexGuesses)
		others.resize(2 * kIndexGuesses);
	for (const Found_& f : others)
		AddStoredForms(f.lowered, false);
}

void RankedGuesses::StoredForms(const std::string& lowered, std::vector<std::string>& out)
{
	std::string stored = lowered;
	if (Found(stored))
		out.push_back(stored);
	stored[0] = char(ToUpperByte(uint8(stored[0])));
	if (stored != lowered && Found(stored))
		out.push_back(stored);
	const std::string capitalized = stored;
	for (char& c : stored)
		c = char(ToUpperByte(uint8(c)));
	if (stored != capitalized && Found(stored))
		out.push_back(stored);
	if (!out.empty() && Lowered(out.back()) == lowered)
		return;
	// Capitals inside the word ("DuPont"): the collation puts it beside
	// the lowercase form's place.
	int32 pos;
	DictLookup(lowered.c_str(), pos);
	for (int k = 0; k < 2 && pos > 0 && pos < DictPageLength; k++) {
		const char* word = DictPageText + pos;
		if (Lowered(word) == lowered) {
			out.emplace_back(word);
			return;
		}
		pos += int32(strlen(word)) + 1;
	}
}

void RankedGuesses::AddStoredForms(const std::string& lowered, bool fromStrategy)
{
	std::vector<std::string> forms;
	StoredForms(lowered, forms);
	for (const std::string& form : forms)
		Add(form, allCapitals, fromStrategy, Score(form, Source::kStrategy));
}

void RankedGuesses::AddClassMatches(const GuessBuffer& pattern)
{
	const WordIndex* index = WordIndex::ForOpenDictionary();
	if (index == nullptr || pattern.Length() < 2)
		return;
	const std::string prefix(pattern.String(), 2);
	std::vector<uint8> rows;
	for (size_t i = 2; i + 1 < pattern.Length(); i += 2)
		rows.push_back(uint8(uint8(pattern.At(i + 1)) - 1));
	std::vector<std::string> matches;
	index->MatchClasses(prefix.c_str(), rows.data(), int32(rows.size()), matches);
	std::vector<std::string> stored;
	for (const std::string& match : matches)
		StoredForms(match, stored);
	std::sort(stored.begin(), stored.end(),
		[](const std::string& a, const std::string& b) { return DictCompare(a.c_str(), b.c_str()) < 0; });
	if (stored.size() > size_t(kPatternSearchMatches))
		stored.resize(size_t(kPatternSearchMatches));
	for (const std::string& form : stored)
		Add(form, allCapitals, true, Score(form, Source::kStrategy));
}

void RankedGuesses::AddCompound(const std::string& text, int32 score)
{
	Add(text, allCapitals, true, score);
}

void RankedGuesses::Rank()
{
	std::stable_sort(fCandidates.begin(), fCandidates.end(),
		[](const Candidate& a, const Candidate& b) { return a.score < b.score; });
}

std::vector<RankedGuesses::Ranked> RankedGuesses::Best(size_t count)
{
	Rank();
	std::vector<Ranked> best;
	size_t fromIndex = 0;
	for (const Candidate& candidate : fCandidates) {
		if (best.size() >= count)
			break;
		if (!candidate.fromStrategy && fromIndex++ >= kIndexGuesses)
			continue;
		best.push_back({candidate.text, candidate.score});
	}
	return best;
}

void RankedGuesses::OfferRanked(GuessSink& sink)
{
	Rank();
	size_t fromIndex = 0;
	for (const Candidate& candidate : fCandidates) {
		if (!candidate.fromStrategy && fromIndex++ >= kIndexGuesses)
			continue;
		GuessBuffer guess(candidate.text.c_str());
		if (fCurly) {
			for (size_t i = 0; i < guess.Length(); i++) {
				if (guess.At(i) == '\'')
					guess.SetAt(i, char(0xD5));
			}
		}
		// A split is offered as it stands, as the fixed strategies offer it.
		const bool split = candidate.fromStrategy && candidate.text.find(' ') != std::string::npos;
		const uint16 capital = capitalFlag;
		if (split)
			capitalFlag = 0;
		sink.offerGuess(guess, candidate.allCaps);
		capitalFlag = capital;
	}
}
