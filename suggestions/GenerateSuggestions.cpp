#include "suggestions/GenerateSuggestions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "checking/OptionFlags.h"
#include "checking/SpellingPass.h"
#include "checking/WordItem.h"
#include "dictionary/CharacterTables.h"
#include "dictionary/DictStore.h"
#include "dictionary/SuggestionTables.h"
#include "kit/support/Autolock.h"
#include "suggestions/GuessSink.h"
#include "suggestions/PatternSearch.h"
#include "suggestions/RankedGuesses.h"

char elisionLetter = 0;
bool allCapitals = false;

namespace {

// The case and period variants look at this much of the word.
constexpr size_t kVariantLength = 128;
// Dropped letters are tried on this much of the word.
constexpr size_t kDroppedLength = 79;
constexpr uint8 kCurlyApostrophe = 0xD5;

// Holds the option "CheckCaps" and the capital flag as the caller left
// them and puts them back when the generation ends, however it ends.
class CheckStateGuard {
public:
	CheckStateGuard() : fCheckCaps(options.CheckCaps), fCapitalFlag(capitalFlag) {}
	~CheckStateGuard()
	{
		options.CheckCaps = fCheckCaps;
		capitalFlag = fCapitalFlag;
	}
	CheckStateGuard(const CheckStateGuard&) = delete;
	CheckStateGuard& operator=(const CheckStateGuard&) = delete;

	void ClearBoth()
	{
		options.CheckCaps = 0;
		capitalFlag = 0;
	}
	void Restore()
	{
		options.CheckCaps = fCheckCaps;
		capitalFlag = fCapitalFlag;
	}
	bool CapitalFlag() const { return fCapitalFlag != 0; }

private:
	uint8 fCheckCaps;
	uint16 fCapitalFlag;
};

bool Found(const char* text)
{
	int32 pos;
	return DictLookup(text, pos);
}

bool Found(const GuessBuffer& text)
{
	return Found(text.String());
}

// Hands a copy to the sink, which may change its buffer.
void Offer(GuessSink& sink, const char* text, bool allCaps)
{
	GuessBuffer guess(text);
	sink.offerGuess(guess, allCaps);
}

bool HasLowercase(const char* text)
{
	for (; *text != '\0'; text++) {
		if (ToUpperByte(uint8(*text)) != uint8(*text))
			return true;
	}
	return false;
}

void UpperFirst(GuessBuffer& text)
{
	text.SetAt(0, char(ToUpperByte(uint8(text.At(0)))));
}

void LowerFrom(GuessBuffer& text, size_t from)
{
	for (size_t i = from; i < text.Length(); i++)
		text.SetAt(i, char(ToLowerByte(uint8(text.At(i)))));
}

// After CheckWord accepted `text` (as it left it), the dictionary's own
// text of the word it found: the text as it stands, with its first byte
// uppercased, as an all-capitals word (first byte kept, the rest
// lowercased), or all lowercased. False when none is stored (a number).
bool FindAcceptedForm(const GuessBuffer& text, GuessBuffer& out)
{
	if (text.IsEmpty())
		return false;
	for (int trial = 0; trial < 4; trial++) {
		GuessBuffer form = text;
		if (trial >= 1)
			UpperFirst(form);
		if (trial >= 2)
			LowerFrom(form, 1);
		if (trial == 3)
			LowerFrom(form, 0);
		int32 pos;
		if (DictLookup(form.String(), pos)) {
			out.Assign(DictPageText + pos);
			return true;
		}
	}
	return false;
}

// Runs CheckWord on a scratch copy of `candidate`; when it accepts, offers
// the dictionary's text of the word.
void OfferIfAccepted(GuessSink& sink, const GuessBuffer& candidate, bool allCaps)
{
	GuessBuffer text = candidate;
	if (text.EditInPlace([](char* bytes, size_t) { return CheckWord(bytes); }))
		return;
	GuessBuffer stored;
	if (FindAcceptedForm(text, stored))
		Offer(sink, stored.String(), allCaps);
}

void OfferIfFound(GuessSink& sink, const GuessBuffer& candidate)
{
	if (!candidate.IsEmpty() && Found(candidate))
		Offer(sink, candidate.String(), allCapitals);
}

// The word, the word and a period, then both with the first byte
// uppercased, with "CheckCaps" and the capital flag as they are.
void TryVariants(const GuessBuffer& word, GuessSink& sink)
{
	for (int variant = 0; variant < 4; variant++) {
		GuessBuffer text = word;
		text.Truncate(kVariantLength);
		if (variant & 1)
			text.Append('.');
		if (variant & 2)
			UpperFirst(text);
		OfferIfAccepted(sink, text, allCapitals);
	}
}

void TryTranspositions(const GuessBuffer& word, GuessSink& sink)
{
	for (size_t i = 0; i + 1 < word.Length(); i++) {
		if (word.At(i) == word.At(i + 1))
			continue;
		GuessBuffer text = word;
		text.SetAt(i, word.At(i + 1));
		text.SetAt(i + 1, word.At(i));
		OfferIfFound(sink, text);
	}
}

void TryTwoLetterSpellings(const GuessBuffer& word, GuessSink& sink)
{
	for (size_t i = 0; i < word.Length(); i++) {
		for (const DigraphPair& pair : DigraphTable) {
			if (word.At(i) != pair.letter)
				continue;
			GuessBuffer text;
			text.Assign(word.String(), i);
			if (!text.Append(pair.spelling, 2) || !text.Append(word.String() + i + 1))
				return; // the word is too long for any such spelling
			OfferIfAccepted(sink, text, allCapitals);
		}
	}
}

// Builds the phonetic pattern of the word: its first two bytes literally,
// then one class entry for each later byte that has a class, a repeat of
// the byte before it counting once. False when the pattern does not fit a
// buffer; no stored word is that long.
bool BuildPhoneticPattern(const GuessBuffer& word, GuessBuffer& pattern)
{
	pattern.Assign(word.String(), 2);
	bool hasClassEntry = false;
	for (size_t i = 2; i < word.Length(); i++) {
		uint8 b = uint8(word.At(i));
		int row = LetterClassOf(b);
		if (row < 0)
			continue;
		if (b == uint8(word.At(i - 1)) && hasClassEntry)
			continue;
		if (!pattern.Append(char(kPatternClassByte)) || !pattern.Append(char(row + 1)))
			return false;
		hasClassEntry = true;
	}
	return true;
}

// Walks the words that begin like the word, or with letters of the same
// classes in their place, and offers those whose rest sounds alike. The
// ranked list finds them in its word index instead of walking the
// dictionary.
void TryPhoneticClasses(const GuessBuffer& word, GuessSink& sink, RankedGuesses* ranked)
{
	if (word.Length() < 3)
		return;
	GuessBuffer pattern;
	if (!BuildPhoneticPattern(word, pattern))
		return;
	pattern_guess_case guessCase = allCapitals ? GUESS_IN_CAPITALS : GUESS_AS_STORED;
	auto search = [&] {
		if (ranked != nullptr)
			ranked->AddClassMatches(pattern);
		else
			PatternSearch(pattern.String(), 2, sink, guessCase);
	};
	int firstClass = LetterClassOf(uint8(word.At(0)));
	int secondClass = LetterClassOf(uint8(word.At(1)));

	search();
	if (secondClass >= 0) {
		for (const char* x = LetterClasses[secondClass]; *x != '\0'; x++) {
			if (*x == word.At(1))
				continue;
			pattern.SetAt(1, *x);
			search();
		}
	}
	if (firstClass >= 0 && secondClass >= 0) {
		for (const char* y = LetterClasses[firstClass]; *y != '\0'; y++) {
			if (*y == word.At(0))
				continue;
			for (const char* x = LetterClasses[secondClass]; *x != '\0'; x++) {
				pattern.SetAt(0, *y);
				pattern.SetAt(1, *x);
				search();
			}
		}
	}
}

void TryDroppedLetters(const GuessBuffer& word, GuessSink& sink)
{
	GuessBuffer cut = word;
	cut.Truncate(kDroppedLength);
	for (size_t i = 0; i < cut.Length(); i++) {
		GuessBuffer text;
		text.Assign(cut.String(), i);
		text.Append(cut.String() + i + 1);
		OfferIfFound(sink, text);
	}
}

void TryDoubledLetters(const GuessBuffer& word, GuessSink& sink)
{
	for (size_t i = 0; i < word.Length(); i++) {
		GuessBuffer text;
		text.Assign(word.String(), i + 1);
		if (!text.Append(word.String() + i))
			return; // no doubling of this word fits
		OfferIfFound(sink, text);
	}
}

// "thedog" -> "the dog"; offered as it stands, never in capitals.
void TrySplitWords(const GuessBuffer& word, GuessSink& sink)
{
	// The word and the space must fit a candidate.
	if (word.Room() == 0)
		return;
	for (size_t split = 1; split < word.Length(); split++) {
		GuessBuffer left;
		left.Assign(word.String(), split);
		const char* right = word.String() + split;
		if (!Found(left) || !Found(right))
			continue;
		GuessBuffer text = left;
		text.Append(' ');
		text.Append(right);
		Offer(sink, text.String(), false);
	}
}

// "numonia" -> "pneumonia".
void TryNuWords(const GuessBuffer& word, GuessSink& sink)
{
	if (word.Length() < 2 || word.At(0) != 'n' || word.At(1) != 'u')
		return;
	GuessBuffer text("pne");
	if (text.Append(word.String() + 1))
		OfferIfFound(sink, text);
}

char GridCell(int row, int column)
{
	if (row < 0 || row >= kKeyboardRows || column < 0 || column >= kKeyboardColumns)
		return 0;
	return KeyboardGrid[row][column];
}

// Each byte from the second on replaced by the keys around it. The first
// byte is never replaced: the option "ExtGuess", which would add it, stays
// without effect and is neither read nor written here.
void TryKeyboardSlips(GuessBuffer& word, GuessSink& sink)
{
	for (size_t i = 1; i < word.Length(); i++) {
		char original = word.At(i);
		char replacements[6];
		int count = 0;
		if (original >= 'a' && original <= 'z') {
			KeyPosition key = KeyPositions[original - 'a'];
			int r = key.row;
			int c = key.column;
			const int around[6][2] = {{r, c - 1}, {r, c + 1}, {r - 1, c}, {r - 1, c + 1}, {r + 1, c - 1}, {r + 1, c}};
			for (const auto& cell : around)
				replacements[count++] = GridCell(cell[0], cell[1]);
		} else if (original >= '1' && original <= '9') {
			int column = original - '0';
			replacements[count++] = GridCell(1, column - 1);
			replacements[count++] = GridCell(1, column);
		} else if (original == '0') {
			replacements[count++] = 'o';
			replacements[count++] = 'p';
		}
		for (int k = 0; k < count; k++) {
			if (replacements[k] == 0)
				continue;
			word.SetAt(i, replacements[k]);
			OfferIfFound(sink, word);
		}
		word.SetAt(i, original);
	}
}

// The fixed strategies in their order; the variants see "CheckCaps" and the
// capital flag as the caller left them, the rest see both off.
// `ranked` is the sink when it is the ranked list.
void RunStrategies(GuessBuffer& word, GuessSink& sink, CheckStateGuard& savedState, RankedGuesses* ranked = nullptr)
{
	if (ranked != nullptr)
		ranked->SetSource(RankedGuesses::Source::kVariant);
	TryVariants(word, sink);
	if (ranked != nullptr)
		ranked->SetSource(RankedGuesses::Source::kStrategy);

	savedState.ClearBoth();
	LowerFrom(word, 0);

	// The ranked list's word index finds every swap, dropped and doubled
	// letter and key slip among letters itself (RankedGuesses keeps them).
	const bool slipsFromIndex = ranked != nullptr && strpbrk(word.String(), "0123456789") == nullptr;
	if (!slipsFromIndex)
		TryTranspositions(word, sink);
	TryTwoLetterSpellings(word, sink);
	TryPhoneticClasses(word, sink, ranked);
	if (!slipsFromIndex) {
		TryDroppedLetters(word, sink);
		TryDoubledLetters(word, sink);
	}
	TrySplitWords(word, sink);
	TryNuWords(word, sink);
	if (DictLanguage() < 2 && !slipsFromIndex)
		TryKeyboardSlips(word, sink);
}

// A hyphenated word corrects at most this many of its parts; one with
// more is no compound with a slip in it.
constexpr size_t kMaxCorrectedParts = 3;
// Each corrected part brings this many of its own best guesses, and this
// many of the best combinations are kept after each part.
constexpr size_t kPartGuesses = 6;
constexpr size_t kCompoundGuesses = 8;

// The part as the checker takes it in a compound: a word in any letter
// case, also with a capital first letter ("Well-Known"), or a number.
// Runs with "CheckCaps" and the capital flag off.
bool PartAccepted(const std::string& part)
{
	GuessBuffer text(part.c_str());
	text.SetAt(0, char(ToLowerByte(uint8(text.At(0)))));
	return !text.EditInPlace([](char* bytes, size_t) { return CheckWord(bytes); });
}

// A part's guess as the compound writes it: a split with a hyphen
// ("mother-inlaw" -> "mother-in-law"), in capitals when the part is (and
// the word as a whole is not: the list then writes it in capitals anyway),
// with a capital on each of its pieces when the part has one. The first
// part's capital comes from the question's capital flag.
std::string AsCompoundPart(const std::string& guess, const std::string& part, bool first)
{
	std::string text = guess;
	std::replace(text.begin(), text.end(), ' ', '-');
	if (!allCapitals && part.size() >= 2 && !HasLowercase(part.c_str())) {
		for (char& c : text)
			c = char(ToUpperByte(uint8(c)));
	} else if (!first && ToLowerByte(uint8(part[0])) != uint8(part[0])) {
		for (size_t i = 0; i < text.size(); i++) {
			if (i == 0 || text[i - 1] == '-')
				text[i] = char(ToUpperByte(uint8(text[i])));
		}
	}
	return text;
}

// "teh-dog" -> "the-dog": a hyphenated word whose parts the checker takes
// one by one gets the guesses made of its correct parts as typed and its
// misspelled ones corrected, each scored by the sum of its corrections'
// scores in their own ranked lists. `typed` is the word with the letter
// case of its parts as typed (its first byte as the question has it).
void AddCompoundGuesses(const GuessBuffer& typed, RankedGuesses& ranked, CheckStateGuard& savedState)
{
	if (strchr(typed.String(), '-') == nullptr)
		return;
	std::vector<std::string> parts;
	for (const char* part = typed.String();;) {
		const char* end = strchr(part, '-');
		const size_t length = end != nullptr ? size_t(end - part) : strlen(part);
		if (length == 0)
			return; // "teh-" or "a--b": no compound the checker would take
		parts.emplace_back(part, length);
		if (end == nullptr)
			break;
		part = end + 1;
	}
	std::vector<size_t> misspelled;
	for (size_t i = 0; i < parts.size(); i++) {
		if (PartAccepted(parts[i]))
			continue;
		if (misspelled.size() == kMaxCorrectedParts)
			return;
		misspelled.push_back(i);
	}
	if (misspelled.empty())
		return;

	struct Combination {
		std::vector<std::string> parts;
		int32 score;
	};
	std::vector<Combination> beam{{parts, 0}};
	for (size_t index : misspelled) {
		const std::string& part = parts[index];
		const bool capital = index == 0 ? savedState.CapitalFlag() : ToLowerByte(uint8(part[0])) != uint8(part[0]);
		GuessBuffer partWord(part.c_str());
		RankedGuesses partRanked(partWord.String(), capital);
		RunStrategies(partWord, partRanked, savedState, &partRanked);
		partRanked.AddIndexCandidates();
		const std::vector<RankedGuesses::Ranked> guesses = partRanked.Best(kPartGuesses);
		if (guesses.empty())
			return;
		std::vector<Combination> next;
		for (const Combination& combination : beam) {
			for (const RankedGuesses::Ranked& guess : guesses) {
				Combination longer = combination;
				longer.parts[index] = AsCompoundPart(guess.text, part, index == 0);
				longer.score += guess.score;
				next.push_back(std::move(longer));
			}
		}
		std::stable_sort(next.begin(), next.end(),
			[](const Combination& a, const Combination& b) { return a.score < b.score; });
		if (next.size() > kCompoundGuesses)
			next.resize(kCompoundGuesses);
		beam = std::move(next);
	}
	for (const Combination& combination : beam) {
		std::string text = combination.parts[0];
		for (size_t i = 1; i < combination.parts.size(); i++)
			text += '-' + combination.parts[i];
		if (text.size() <= GuessBuffer::kMaxLength)
			ranked.AddCompound(text, combination.score);
	}
}

} // namespace

void GenerateSuggestions(const char* questioned, GuessSink& sink)
{
	BAutolock lock(DictStoreLock);
	CheckStateGuard savedState;
	sink.SuggestionsStarting();
	elisionLetter = 0;
	if (!DictIsOpen())
		return;

	const char* start = questioned;
	if (DictLanguage() == 2 && start[0] != '\0' && start[1] == '\'' && strchr("dDsSlL", start[0]) != nullptr) {
		elisionLetter = start[0];
		start += 2;
	}
	// A questioned word longer than a candidate is worked on cut.
	GuessBuffer word(start);
	if (word.IsEmpty())
		return;
	allCapitals = !HasLowercase(word.String());

	if (!options.ExtGuess) {
		RunStrategies(word, sink, savedState);
		return;
	}
	// The ranked list works on the word with straight apostrophes, as the
	// dictionary stores them, and gives the user's own back.
	const bool curly = strchr(word.String(), char(kCurlyApostrophe)) != nullptr;
	for (size_t i = 0; i < word.Length(); i++) {
		if (uint8(word.At(i)) == kCurlyApostrophe)
			word.SetAt(i, '\'');
	}
	const GuessBuffer typed = word;
	RankedGuesses ranked(word.String(), savedState.CapitalFlag());
	ranked.SetCurlyApostrophes(curly);
	RunStrategies(word, ranked, savedState, &ranked);
	ranked.AddIndexCandidates();
	AddCompoundGuesses(typed, ranked, savedState);
	// Every guess gets the question's capitals; with an elided letter in
	// front, the capital the question had is that letter's.
	savedState.Restore();
	if (elisionLetter != 0)
		capitalFlag = IsUpperWithPartner(uint8(start[0])) ? ITEM_CAPITAL : 0;
	ranked.OfferRanked(sink);
}
