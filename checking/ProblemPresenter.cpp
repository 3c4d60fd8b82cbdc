#include "checking/ProblemPresenter.h"

#include <cstring>

#include "checking/DecisionList.h"
#include "checking/OptionFlags.h"
#include "checking/SpellingPass.h"
#include "checking/WordExtraction.h"
#include "checking/WordItem.h"
#include "dictionary/DictStore.h"

WordItem* presentedItem = nullptr;
int32 presentedSpan = 0;

namespace {

problem_show_hook sShowHook = nullptr;

constexpr uint32 kArticleKinds = KIND_A_BEFORE_VOWEL | KIND_AN_BEFORE_CONSONANT;
constexpr uint32 kNoGuessKinds = KIND_TWO_SPACES | KIND_SPACE_BEFORE_PUNCT | KIND_EXTRA_SPACES
	| KIND_A_BEFORE_VOWEL | KIND_AN_BEFORE_CONSONANT | KIND_PROPER_NOUN;

bool Has(const WordItem& item, uint32 kind)
{
	return (item.kinds & kind) != 0;
}

bool IsRepeated(const WordItem& item)
{
	return (item.offset & ITEM_REPEATED) != 0;
}

// The kinds switched off by the options, tested in a fixed order.
bool SwitchedOff(const WordItem& item)
{
	if (!options.CheckNum && Has(item, KIND_DIGIT))
		return true;
	if (!options.CheckPSpace && Has(item, KIND_TWO_SPACES))
		return true;
	if (!options.CheckSpcPunc && Has(item, KIND_SPACE_BEFORE_PUNCT))
		return true;
	if (!Has(item, KIND_SPELLING) && !options.CheckPCap && Has(item, KIND_CAPITALIZE))
		return true;
	if (!options.CheckDup && IsRepeated(item))
		return true;
	if (!options.Check2Space && Has(item, KIND_EXTRA_SPACES))
		return true;
	if (!options.CheckAn && Has(item, kArticleKinds))
		return true;
	if (!options.CheckCaps && Has(item, KIND_PROPER_NOUN))
		return true;
	return options.HTML && item.inTag;
}

bool WantGuesses(const WordItem& item, bool repeated)
{
	return !Has(item, kNoGuessKinds) && !repeated && (Has(item, KIND_SPELLING) || !Has(item, KIND_CAPITALIZE))
		&& options.doAGuess;
}

bool CapitalizationAsked(const WordItem& item)
{
	return options.CheckPCap && Has(item, KIND_CAPITALIZE);
}

// text[from, to) into `out`; false when it does not fit whole.
bool AssignSpan(WordText& out, const char* text, int32 from, int32 to)
{
	return out.Assign(text + from, to > from ? size_t(to - from) : 0);
}

// A word found by NextWord: where it lies in the text.
struct WordSpan {
	int32 start = 0;
	int32 end = 0;
	NextWordInfo info;
};

bool NextWordSpan(char* text, char*& cursor, char* output, WordSpan* span)
{
	if (!NextWord(cursor, output, ',', &span->info))
		return false;
	int32 after = int32(cursor - text) - (span->info.endedAtEnd ? 0 : 1);
	span->end = after;
	span->start = after - span->info.lengthInText;
	return true;
}

// The three space findings: the question and correction are made of the
// mark and spaces. False when the block no longer holds the finding there.
bool DecideSpaces(const char* text, int32 length, const WordItem& item, int32 start, ProblemDecision* d)
{
	if (start + 2 > length)
		return false;
	const char mark = char(item.mark);
	const char first = text[start];
	const char second = text[start + 1];
	if (Has(item, KIND_TWO_SPACES)) {
		if (first != mark || second != ' ')
			return false;
		d->question.Append(mark);
		d->question.Append(' ');
		d->correction.Append(mark);
		d->correction.Append("  ");
	} else if (Has(item, KIND_SPACE_BEFORE_PUNCT)) {
		if (first != ' ' || second != mark)
			return false;
		d->question.Append(' ');
		d->question.Append(mark);
		d->correction.Append(mark);
	} else {
		if (first != ' ' || second != ' ')
			return false;
		d->question.Append("  ");
		d->correction.Append(' ');
	}
	d->hasCorrection = true;
	d->start = start;
	d->end = start + 2;
	return true;
}

// "a apple" -> "an apple", "An pear" -> "A pear": the article, the
// separator and the word after it, as written. When they do not fit a
// question (a very long separator or word), the article alone is asked
// about and corrected, and a replacement leaves the rest as it stands.
bool DecideArticle(char* text, char*& cursor, const WordSpan& article, const WordItem& item, ProblemDecision* d)
{
	char following[kMaxWordBytes + 1];
	WordSpan next;
	if (!NextWordSpan(text, cursor, following, &next))
		return false;
	d->correction.Assign(Has(item, KIND_A_BEFORE_VOWEL) ? "an" : "a");
	if (text[article.start] == 'A')
		d->correction.SetAt(0, 'A');
	const size_t articleLength = d->correction.Length();
	d->end = next.end;
	if (!AssignSpan(d->question, text, article.start, next.end)
		|| !d->correction.Append(text + article.end, size_t(next.end - article.end))) {
		AssignSpan(d->question, text, article.start, article.end);
		d->correction.Truncate(articleLength);
		d->end = article.end;
	}
	d->hasCorrection = true;
	return true;
}

bool IsLineEnd(char b)
{
	return b == '\r' || b == '\n';
}

// Between two repeated words only spaces and one line end (CR, LF or
// CR LF) may stand. Returns the position of the second word's first byte,
// or -1.
int32 SecondWordStart(const char* text, int32 from)
{
	int32 p = from;
	bool lineEndSeen = false;
	for (;; p++) {
		char b = text[p];
		if (b == ' ')
			continue;
		if (IsLineEnd(b) && !lineEndSeen) {
			lineEndSeen = true;
			if (b == '\r' && text[p + 1] == '\n')
				p++;
			continue;
		}
		break;
	}
	if (text[p] == '\0' || p == from)
		return -1;
	char probe[kMaxWordBytes + 1];
	char* cursor = const_cast<char*>(text) + p;
	NextWordInfo info;
	// The next word must start right there, not after other bytes.
	if (!NextWord(cursor, probe, ',', &info))
		return -1;
	int32 start = int32(cursor - text) - (info.endedAtEnd ? 0 : 1) - info.lengthInText;
	return start == p ? p : -1;
}

ProblemOutcome ListOutcome(const WordItem& item, ProblemDecision* d)
{
	if (CapitalizationAsked(item))
		return PROBLEM_SHOW;
	const char* replacement = nullptr;
	if (!SkipReplaceLookup(d->question.String(), &replacement))
		return PROBLEM_SHOW;
	if (replacement == nullptr)
		return PROBLEM_SKIP;
	d->replacement = replacement;
	return PROBLEM_REPLACE_ALL;
}

// A problem that is a word (or starts with one): the question word, checked
// again now (it may have been added to the dictionary meanwhile).
ProblemOutcome DecideWord(char* text, const WordItem& item, int32 start, ProblemDecision* d)
{
	char* cursor = text + start;
	char word[kWordBufferSize];
	WordSpan span;
	if (!NextWordSpan(text, cursor, word, &span))
		return PROBLEM_SKIP;
	capitalFlag = span.info.capital;
	const int32 copiedLength = int32(strlen(word));
	CheckWord(word);
	const bool found = DictLastFound;
	const int32 stripped = copiedLength - int32(strlen(word));
	// A word longer than what is kept is replaced whole.
	const bool truncated = span.info.lengthInText - span.info.skippedUnitSeparators > kMaxWordBytes;
	WordSpan checked = span;
	if (!truncated)
		checked.end = span.end - stripped;
	d->start = span.start;
	d->end = checked.end;
	d->question.Assign(word);
	const bool repeated = IsRepeated(item);
	d->isDouble = repeated ? int16(ITEM_REPEATED) : int16(0);

	if (Has(item, kArticleKinds)) {
		if (!DecideArticle(text, cursor, span, item, d))
			return PROBLEM_SKIP;
	} else if (repeated) {
		if (!NotNumber(word))
			return PROBLEM_SKIP;
		int32 second = SecondWordStart(text, checked.end);
		WordSpan next;
		if (second >= 0) {
			char* secondCursor = text + second;
			char secondWord[kMaxWordBytes + 1];
			NextWordSpan(text, secondCursor, secondWord, &next);
		}
		// A pair that does not fit a question is taken as not simply
		// repeated.
		if (second >= 0 && AssignSpan(d->question, text, span.start, next.end)) {
			d->end = next.end;
		} else {
			// Not simply repeated: a misspelled word is still asked about,
			// as the word alone.
			if (found)
				return PROBLEM_SKIP;
			d->question.Assign(word);
			d->isDouble = 0;
			d->wantGuesses = WantGuesses(item, false);
		}
	} else if (found) {
		if (!(CapitalizationAsked(item) && !Has(item, KIND_SPELLING)))
			return PROBLEM_SKIP;
	}
	return ListOutcome(item, d);
}

} // namespace

ProblemDecision DecideProblem(char* blockText, WordItem* item, int16 block, WordText* question)
{
	ProblemDecision d;
	d.block = block;
	if (question != nullptr)
		question->Clear();
	presentedItem = item;
	presentedSpan = 0;
	if (blockText == nullptr || item == nullptr)
		return d;

	const int32 length = int32(strlen(blockText));
	// A record that does not fit the block is stale: nothing to ask.
	if (item->startDistance < 0 || item->startDistance > length || item->endDistance < 0)
		return d;
	const int32 start = length - item->startDistance;

	if (SwitchedOff(*item))
		return d;
	d.wantGuesses = WantGuesses(*item, IsRepeated(*item));
	d.errType = int16(item->kinds & 0xFFFF);
	d.capitalizeGuesses = CapitalizationAsked(*item);

	ProblemOutcome outcome;
	if (Has(*item, KIND_TWO_SPACES | KIND_SPACE_BEFORE_PUNCT | KIND_EXTRA_SPACES))
		outcome = DecideSpaces(blockText, length, *item, start, &d) ? PROBLEM_SHOW : PROBLEM_SKIP;
	else
		outcome = DecideWord(blockText, *item, start, &d);
	if (outcome == PROBLEM_SKIP) {
		ProblemDecision skipped;
		skipped.block = block;
		return skipped;
	}

	d.outcome = outcome;
	d.addWordAllowed = !DictIsLocked();
	item->text = blockText + d.start;
	presentedSpan = d.end - d.start;
	if (question != nullptr)
		question->Assign(d.question);
	return d;
}

void PresentProblem(char* blockText, WordItem* item, int16 block, WordText* question)
{
	checkRun.chosenReplacement = nullptr;
	ProblemDecision decision = DecideProblem(blockText, item, block, question);
	switch (decision.outcome) {
		case PROBLEM_SKIP:
			checkRun.waitingForUser = 0;
			break;
		case PROBLEM_REPLACE_ALL:
			checkRun.chosenReplacement = decision.replacement;
			checkRun.waitingForUser = 0;
			break;
		case PROBLEM_SHOW:
			if (sShowHook != nullptr)
				sShowHook(decision);
			break;
	}
}

problem_show_hook SetProblemShowHook(problem_show_hook hook)
{
	problem_show_hook previous = sShowHook;
	sShowHook = hook;
	return previous;
}
