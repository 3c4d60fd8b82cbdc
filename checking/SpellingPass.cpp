#include "checking/SpellingPass.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "checking/CheckRun.h"
#include "checking/OptionFlags.h"
#include "checking/StatusPhase.h"
#include "checking/WordExtraction.h"
#include "checking/WordItem.h"
#include "dictionary/CharacterTables.h"
#include "dictionary/DictStore.h"

uint16 capitalFlag = 0;
bool properNounFound = false;

namespace {

// Kinds that make an item a problem whatever its spelling.
constexpr uint32 kFindingProblemKinds = KIND_CAPITALIZE | KIND_TWO_SPACES | KIND_SPACE_BEFORE_PUNCT
	| KIND_EXTRA_SPACES | KIND_A_BEFORE_VOWEL | KIND_AN_BEFORE_CONSONANT;

// Kinds only punctuation findings carry: their text is no word.
constexpr uint32 kFindingKinds = KIND_TWO_SPACES | KIND_SPACE_BEFORE_PUNCT | KIND_EXTRA_SPACES
	| KIND_A_BEFORE_VOWEL | KIND_AN_BEFORE_CONSONANT;

constexpr size_t kMaxCheckedLength = 255;

inline bool IsDigit(uint8 b)
{
	return b >= '0' && b <= '9';
}

inline bool IsUpperAscii(uint8 b)
{
	return b >= 'A' && b <= 'Z';
}

inline bool IsAsciiPunctuation(uint8 b)
{
	return (b >= 0x21 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x60)
		|| (b >= 0x7B && b <= 0x7E);
}

constexpr uint8 kCurlyApostrophe = 0xD5;

// A closing mark taken off a word that is not found with it: the period,
// comma, semicolon and double quote, and the apostrophe that closes a
// quotation or a plural possessive ("students'").
inline bool IsStrippedMark(uint8 b)
{
	return b == '.' || b == ',' || b == ';' || b == '"' || b == '\'' || b == kCurlyApostrophe;
}

bool FoundAsIs(const char* text)
{
	int32 position;
	return DictLookup(text, position);
}

// `text` with every apostrophe, straight or typographic, written as `to`;
// false when nothing changed.
bool WithApostrophes(const char* text, uint8 to, WordText& out)
{
	out.Assign(text);
	bool changed = false;
	for (size_t i = 0; i < out.Length(); i++) {
		uint8 b = uint8(out.At(i));
		if ((b == '\'' || b == kCurlyApostrophe) && b != to) {
			out.SetAt(i, char(to));
			changed = true;
		}
	}
	return changed;
}

// The two apostrophes are one letter: a word typed with either is found
// stored with either.
bool Found(const char* text)
{
	if (FoundAsIs(text))
		return true;
	if (strchr(text, '\'') == nullptr && strchr(text, char(kCurlyApostrophe)) == nullptr)
		return false;
	WordText other;
	for (uint8 apostrophe : {uint8('\''), kCurlyApostrophe}) {
		if (WithApostrophes(text, apostrophe, other) && FoundAsIs(other.String()))
			return true;
	}
	return false;
}

// Found in any letter case: as it stands, with its first letter
// uppercased, or as an all-capitals word.
bool FoundInAnyCase(const char* text)
{
	if (Found(text))
		return true;
	WordText copy(text);
	copy.SetAt(0, char(ToUpperByte(uint8(copy.At(0)))));
	if (Found(copy.String()) || AllCapsLookup(copy.String()))
		return true;
	copy.SetAt(0, char(ToLowerByte(uint8(copy.At(0)))));
	return AllCapsLookup(copy.String());
}

// A hyphenated word whose parts are each a word, or a number ("well-known",
// "state-of-the-art", "3-year-old"). A part after the first may have a
// capital first letter, as in a title ("Well-Known"): extraction takes
// only the first part's off.
bool IsCompoundOfWords(const char* text)
{
	// A compound as long as extraction keeps of a word may have been cut
	// there: its last part can be a fragment that happens to be a word, and
	// the parts after it were never seen.
	if (strlen(text) >= size_t(kMaxWordBytes))
		return false;
	const char* hyphen = strchr(text, '-');
	if (hyphen == nullptr || hyphen == text)
		return false;
	for (const char* part = text;;) {
		const char* end = strchr(part, '-');
		size_t length = end != nullptr ? size_t(end - part) : strlen(part);
		if (length == 0 || length > WordText::kMaxLength)
			return false;
		WordText word;
		word.Assign(part, length);
		bool number = strspn(word.String(), "0123456789") == length;
		if (!number && !FoundInAnyCase(word.String())) {
			if (part == text)
				return false;
			word.SetAt(0, char(ToLowerByte(uint8(word.At(0)))));
			if (!FoundInAnyCase(word.String()))
				return false;
		}
		if (end == nullptr)
			return true;
		part = end + 1;
	}
}

// An accented word that the dictionary holds without its accents
// ("na\x95ve" as "naive").
bool FoundWithoutAccents(const char* text)
{
	WordText plain(text);
	bool changed = false;
	for (size_t i = 0; i < plain.Length(); i++) {
		uint8 b = uint8(plain.At(i));
		if (BaseLetterByte(b) != b) {
			plain.SetAt(i, char(BaseLetterByte(b)));
			changed = true;
		}
	}
	return changed && FoundInAnyCase(plain.String());
}

void UpperFirst(char* text)
{
	text[0] = char(ToUpperByte(uint8(text[0])));
}

void LowerFirst(char* text)
{
	text[0] = char(ToLowerByte(uint8(text[0])));
}

// `text` lowercased into `out` (cut to what it holds), then, when asked,
// without its trailing punctuation.
void FoldForComparison(const char* text, WordText& out, bool stripPunctuation)
{
	out.Assign(text);
	for (size_t i = 0; i < out.Length(); i++)
		out.SetAt(i, char(ToLowerByte(uint8(out.At(i)))));
	if (stripPunctuation) {
		size_t length = out.Length();
		while (length > 0 && IsAsciiPunctuation(uint8(out.At(length - 1))))
			length--;
		out.Truncate(length);
	}
}

bool IsFinding(const WordItem& item)
{
	return (item.kinds & kFindingKinds) != 0;
}

bool DictionaryOrder(const WordItem& a, const WordItem& b)
{
	int16 order = DictCompare(a.text, b.text);
	if (order != 0)
		return order < 0;
	if (DictLanguage() > 1)
		return false;
	// Equal texts: the lower-case item first.
	return (a.flags & ITEM_CAPITAL) == 0 && (b.flags & ITEM_CAPITAL) != 0;
}

// One item in a sort: a key that orders two items as the item order does
// wherever their keys differ, and the item's index in the table.
struct SortEntry {
	uint64 key;
	int32 index;
};

// Room for any table (itemCount is 16-bit), so that a sort makes no
// allocation.
SortEntry sortEntries[INT16_MAX + 1];

// The built-in collation sorts words by their folded prefixes first.
uint64 FoldedPrefix(const char* text)
{
	return text == nullptr ? 0 : DictFoldedPrefix(text);
}

// Block number, then place in the block. Items at one place (an article
// finding and the article's word) have equal keys whatever their offsets:
// a word's offset is where the scan for it began, before the bytes that
// came ahead of it, so it would put the word before its finding after two
// spaces or a leading line end and after it elsewhere.
uint64 PositionKey(const WordItem& item)
{
	// Greater distances from the end come first.
	uint64 distance = uint64(int64(INT32_MAX) - int64(item.startDistance));
	return (uint64(ItemBlock(item)) << 47) | (distance << 15);
}

uint64 PresentationKey(const WordItem& item)
{
	uint64 other = (item.flags & ITEM_PROBLEM) != 0 ? 0 : 1;
	return (other << 61) | PositionKey(item);
}

// Moves the items into the order of sortEntries: the item at
// sortEntries[i].index goes to place i, following each cycle of the
// permutation.
void PermuteItems(int32 count)
{
	for (int32 start = 0; start < count; start++) {
		if (sortEntries[start].index < 0 || sortEntries[start].index == start)
			continue;
		WordItem held = itemTable[start];
		int32 at = start;
		for (;;) {
			int32 from = sortEntries[at].index;
			sortEntries[at].index = -1;
			if (from == start) {
				itemTable[at] = held;
				break;
			}
			itemTable[at] = itemTable[from];
			at = from;
		}
	}
}

// Heap sort of the table by `keyOf`, with `tieOrder` deciding between items
// whose keys are equal. Every comparison has the outcome the item order
// gives, so the items end in the very order a heap sort of the items
// themselves leaves them (items an order holds equal come in no particular
// order, and later steps present them in the order they are left in); the
// sort only handles small entries instead of whole items. In place in
// sortEntries, no allocation, and it stays inside the range whatever the
// comparisons answer.
template<typename KeyOf, typename TieOrder>
void SortItems(KeyOf keyOf, TieOrder tieOrder)
{
	if (itemTable == nullptr || itemCount < 2)
		return;
	const int32 count = itemCount;
	for (int32 i = 0; i < count; i++)
		sortEntries[i] = {keyOf(itemTable[i]), i};
	auto before = [&](const SortEntry& a, const SortEntry& b) {
		if (a.key != b.key)
			return a.key < b.key;
		return tieOrder(itemTable[a.index], itemTable[b.index]);
	};
	std::make_heap(sortEntries, sortEntries + count, before);
	std::sort_heap(sortEntries, sortEntries + count, before);
	PermuteItems(count);
}

// Items at one place: an article finding lies on the article's own first
// byte, where the article's word item lies too. The finding comes first, so
// that the article is compared with the word after it for a repeat ("a a")
// and the finding is never taken for the first of a pair. Without a rule
// here the two would come in whatever order the sort leaves them, which
// depends on every other item of the chunk: the same text would give other
// findings wherever its run began.
bool FindingBeforeWord(const WordItem& a, const WordItem& b)
{
	return IsFinding(a) && !IsFinding(b);
}

// The word test of one item, with the elision rule of language 2 ("l'amour"
// is checked as "amour").
bool ItemIsBad(WordItem& item)
{
	char* text = item.text;
	if (text == nullptr)
		return false;
	bool bad = CheckWord(text);
	if (bad && DictLanguage() == 2 && text[0] != '\0' && text[1] == '\'' && strchr("DdSsLl", text[0]) != nullptr)
		bad = CheckWord(text + 2);
	return bad;
}

// Records the word test's answer for the item (`kind`: the kind of a bad
// word) and counts it when it is a problem.
void RecordAnswer(WordItem& item, bool bad, uint32 kind)
{
	if (bad) {
		item.flags |= ITEM_PROBLEM;
		item.kinds |= kind;
	}
	if (bad || (item.kinds & kFindingProblemKinds) != 0)
		checkRun.problemCount += 1;
}

// True when the item's word is a problem.
bool CheckItem(WordItem& item)
{
	capitalFlag = item.flags & ITEM_CAPITAL;
	properNounFound = false;
	// A punctuation finding points at block bytes that are no word.
	bool bad = !IsFinding(item) && ItemIsBad(item);
	RecordAnswer(item, bad, properNounFound ? KIND_PROPER_NOUN : KIND_SPELLING);
	return bad;
}

void CheckItems()
{
	for (int16 i = 0; i < itemCount; i++) {
		SetStatusProgress(i, itemCount);
		CheckItem(itemTable[i]);
	}
}

// True when the table holds words alone, each after the one before in the
// document (as extraction appends them when there are no punctuation
// findings). Every item then has a place of its own, so each order of the
// table is one order whatever the algorithm; and in what order the words
// are looked up is seen nowhere.
bool WordsInPositionOrder()
{
	for (int32 i = 0; i < itemCount; i++) {
		const WordItem& item = itemTable[i];
		if (IsFinding(item) || item.text == nullptr)
			return false;
		if (i > 0 && PositionKey(itemTable[i - 1]) >= PositionKey(item))
			return false;
	}
	return true;
}

// The distinct words of a table of words: items with the same text and
// capital flag get the same answer from the word test (it reads nothing
// else) and have their texts left the same way, so each is tested once.
// Open addressing over the items' indices; -1 is a free slot.
constexpr int32 kWordSlots = 1 << 16; // at least twice the most items
int16 sWordSlots[kWordSlots];
// For each item, the next item of its word (-1 after the last) and its
// text's length. For the first item of a word: the word's last item so far,
// how many items hold it, and how many of those after the first carry a
// finding that makes them a problem.
int16 sNextOfWord[INT16_MAX + 1];
uint16 sWordLength[INT16_MAX + 1];
int16 sLastOfWord[INT16_MAX + 1];
int16 sWordItems[INT16_MAX + 1];
int16 sWordFindings[INT16_MAX + 1];

// Links each item to the next item of the same word, and puts the first
// items in sortEntries in index order; returns how many there are. A text
// too long for a question stays a word of its own.
int32 FindDistinctWords(int32 count)
{
	int32 size = 1;
	while (size < 2 * count)
		size *= 2;
	const uint32 mask = uint32(size - 1);
	std::fill(sWordSlots, sWordSlots + size, int16(-1));
	int32 distinct = 0;
	for (int32 i = 0; i < count; i++) {
		const WordItem& item = itemTable[i];
		const uint16 capital = item.flags & ITEM_CAPITAL;
		uint32 hash = capital != 0 ? 0x9E3779B9u : 0x811C9DC5u;
		size_t length = 0;
		while (length < size_t(kWordBufferSize) && item.text[length] != '\0') {
			hash = (hash ^ uint8(item.text[length])) * 0x01000193u;
			length++;
		}
		sWordLength[i] = uint16(length);
		sNextOfWord[i] = -1;
		bool first = true;
		if (length < size_t(kWordBufferSize)) {
			uint32 slot = (hash ^ (hash >> 16)) & mask;
			for (;; slot = (slot + 1) & mask) {
				const int16 other = sWordSlots[slot];
				if (other < 0) {
					sWordSlots[slot] = int16(i);
					break;
				}
				const WordItem& firstItem = itemTable[other];
				if ((firstItem.flags & ITEM_CAPITAL) == capital && sWordLength[other] == length
					&& memcmp(firstItem.text, item.text, length) == 0) {
					sNextOfWord[sLastOfWord[other]] = int16(i);
					sLastOfWord[other] = int16(i);
					sWordItems[other]++;
					if ((item.kinds & kFindingProblemKinds) != 0)
						sWordFindings[other]++;
					first = false;
					break;
				}
			}
		}
		if (first) {
			sLastOfWord[i] = int16(i);
			sWordItems[i] = 1;
			sWordFindings[i] = 0;
			sortEntries[distinct++].index = i;
		}
	}
	return distinct;
}

// The progress of items [from, to) as one SetStatusProgress for each would
// report it.
void ReportItemsProgress(int32 from, int32 to, int32 total)
{
	while (from < to && statusProgressNext < to) {
		const int32 at = int32(std::max<int64>(from, statusProgressNext));
		SetStatusProgress(at, total);
		from = at + 1;
	}
}

// The other half of a radix sort of sortEntries.
SortEntry sortScratch[INT16_MAX + 1];

// Sorts sortEntries[0, count) by key, entries of one key in the order they
// are in: a radix sort, a byte of the key at a time from the last. Keys of
// words decide at random, which costs a comparison sort dearly.
void RadixSortEntries(int32 count)
{
	SortEntry* from = sortEntries;
	SortEntry* to = sortScratch;
	int32 counts[8][256] = {};
	for (int32 i = 0; i < count; i++) {
		for (int digit = 0; digit < 8; digit++)
			counts[digit][(from[i].key >> (8 * digit)) & 0xFF]++;
	}
	for (int digit = 0; digit < 8; digit++) {
		int32* places = counts[digit];
		// A byte all the keys share moves nothing.
		if (count > 0 && places[(from[0].key >> (8 * digit)) & 0xFF] == count)
			continue;
		int32 place = 0;
		for (int b = 0; b < 256; b++) {
			const int32 n = places[b];
			places[b] = place;
			place += n;
		}
		for (int32 i = 0; i < count; i++)
			to[places[(from[i].key >> (8 * digit)) & 0xFF]++] = from[i];
		std::swap(from, to);
	}
	if (from != sortEntries)
		std::copy(from, from + count, sortEntries);
}

// The pass over a table of words in position order: the words are looked
// up in dictionary order through sortEntries, the table stays as it is
// until the problems are moved to its front, in their order.
void PassOverWordsInOrder()
{
	const int32 count = itemCount;
	const int32 distinct = FindDistinctWords(count);
	if (DictLanguage() > 1) {
		std::sort(sortEntries, sortEntries + distinct, [](const SortEntry& a, const SortEntry& b) {
			return DictionaryOrder(itemTable[a.index], itemTable[b.index]);
		});
	} else {
		// Words with the same folded prefix are neighbours in the dictionary
		// too: their order among themselves matters to nobody.
		for (int32 k = 0; k < distinct; k++)
			sortEntries[k].key = FoldedPrefix(itemTable[sortEntries[k].index].text);
		RadixSortEntries(distinct);
	}

	// Each word's items one after the other, so that the progress counts
	// items. The ones after the first get its answer, and its text as the
	// test left it; a word found as it stands leaves them as they are.
	SetStatusPhase(3);
	int32 done = 0;
	char original[kWordBufferSize];
	for (int32 k = 0; k < distinct; k++) {
		const int32 first = sortEntries[k].index;
		WordItem& firstItem = itemTable[first];
		const size_t length = sWordLength[first];
		const bool kept = length < sizeof(original);
		if (kept)
			memcpy(original, firstItem.text, length + 1);
		SetStatusProgress(done++, count);
		const bool bad = CheckItem(firstItem);
		const uint32 kind = properNounFound ? KIND_PROPER_NOUN : KIND_SPELLING;
		const int32 others = sWordItems[first] - 1;
		if (!bad && kept && memcmp(original, firstItem.text, length + 1) == 0) {
			ReportItemsProgress(done, done + others, count);
			done += others;
			checkRun.problemCount += sWordFindings[first];
			continue;
		}
		for (int32 i = sNextOfWord[first]; i >= 0; i = sNextOfWord[i]) {
			SetStatusProgress(done++, count);
			WordItem& item = itemTable[i];
			memcpy(item.text, firstItem.text, size_t(sWordLength[i]) + 1);
			RecordAnswer(item, bad, kind);
		}
	}

	SetStatusPhase(2);
	if (options.CheckDup) {
		SetStatusPhase(5);
		FindRepeatedWords();
	}

	SetStatusPhase(2);
	// The presentation order: the problems, then the rest, each in position
	// order.
	int32 placed = 0;
	for (int32 i = 0; i < count; i++) {
		if ((itemTable[i].flags & ITEM_PROBLEM) != 0)
			sortEntries[placed++].index = i;
	}
	for (int32 i = 0; i < count; i++) {
		if ((itemTable[i].flags & ITEM_PROBLEM) == 0)
			sortEntries[placed++].index = i;
	}
	PermuteItems(count);
}

} // namespace

bool AllCapsLookup(const char* text)
{
	size_t length = strlen(text);
	if (length < 2 || length > kMaxCheckedLength)
		return false;
	uint8 second = uint8(text[1]);
	if (!IsUpperAscii(second) && second != '\'' && second != kCurlyApostrophe)
		return false;
	for (size_t i = 1; i < length; i++) {
		uint8 b = uint8(text[i]);
		if (!IsUpperAscii(b) && !IsDigit(b) && b != '\'' && b != kCurlyApostrophe && b != '.' && b != '-' && b != 0xCA)
			return false;
	}
	WordText copy(text);
	for (size_t i = 1; i < copy.Length(); i++)
		copy.SetAt(i, char(ToLowerByte(uint8(copy.At(i)))));
	return Found(copy.String());
}

bool NotNumber(char* text)
{
	for (const char* p = text; *p != '\0'; p++) {
		uint8 b = uint8(*p);
		if (IsDigit(b) || strchr(".,:-+/", b) != nullptr)
			continue;
		if (capitalFlag == ITEM_CAPITAL)
			UpperFirst(text);
		return true;
	}
	return false;
}

bool CheckWord(char* text)
{
	size_t length = strlen(text);
	if (length > kMaxCheckedLength) {
		length = kMaxCheckedLength;
		text[length] = '\0';
	}
	while (length > 0) {
		if (Found(text))
			return false;
		properNounFound = false;
		if (capitalFlag != 0 || !options.CheckCaps) {
			UpperFirst(text);
			if (Found(text)) {
				if (capitalFlag == 0)
					LowerFirst(text);
				return false;
			}
			if (AllCapsLookup(text))
				return false;
			LowerFirst(text);
			if (AllCapsLookup(text))
				return false;
		} else {
			bool lastFound = DictLastFound;
			UpperFirst(text);
			if (Found(text))
				properNounFound = true;
			LowerFirst(text);
			DictLastFound = lastFound;
		}
		if (!IsStrippedMark(uint8(text[length - 1])))
			break;
		text[--length] = '\0';
	}
	if (length > 0 && (IsCompoundOfWords(text) || FoundWithoutAccents(text))) {
		properNounFound = false;
		DictLastFound = true;
		return false;
	}
	return NotNumber(text);
}

bool SameWord(const char* a, const char* b)
{
	// Words longer than a question are never taken as the same.
	if (strnlen(a, kWordBufferSize) > WordText::kMaxLength || strnlen(b, kWordBufferSize) > WordText::kMaxLength)
		return false;
	if (ToLowerByte(uint8(a[0])) != ToLowerByte(uint8(b[0])))
		return false;
	if (strcmp(a, b) == 0)
		return true;
	WordText foldedA;
	WordText foldedB;
	FoldForComparison(a, foldedA, false);
	FoldForComparison(b, foldedB, false);
	if (strcmp(foldedA.String(), foldedB.String()) == 0)
		return true;
	FoldForComparison(a, foldedA, true);
	FoldForComparison(b, foldedB, true);
	return strcmp(foldedA.String(), foldedB.String()) == 0;
}

void FindRepeatedWords()
{
	for (int16 i = 0; i < itemCount; i++) {
		// The record after the last one in use is the one extraction
		// prepared last; it exists only while the table has room for it.
		if (i + 1 >= itemCapacity)
			break;
		WordItem& item = itemTable[i];
		const WordItem& next = itemTable[i + 1];
		if (item.text == nullptr || next.text == nullptr || item.text == next.text)
			continue;
		// A pair across a block boundary is never presented as one: the
		// question is made from one block's text.
		if (ItemBlock(item) != ItemBlock(next))
			continue;
		if (!SameWord(item.text, next.text))
			continue;
		item.offset |= ITEM_REPEATED;
		if ((item.flags & ITEM_PROBLEM) == 0) {
			item.flags |= ITEM_PROBLEM;
			checkRun.problemCount += 1;
		}
	}
}

void SortItemsByDictionary()
{
	// Other collations than the built-in one are left to the comparison.
	if (DictLanguage() > 1)
		SortItems([](const WordItem&) { return uint64(0); }, DictionaryOrder);
	else
		SortItems([](const WordItem& item) { return FoldedPrefix(item.text); }, DictionaryOrder);
}

void SortItemsByPosition()
{
	SortItems(PositionKey, FindingBeforeWord);
}

void SortItemsForPresentation()
{
	SortItems(PresentationKey, FindingBeforeWord);
}

void SpellingPass()
{
	checkRun.problemCount = 0;
	SetStatusPhase(2);
	if (itemTable != nullptr && WordsInPositionOrder()) {
		PassOverWordsInOrder();
		ReleaseKeptBlocks();
		itemCount = 0;
		SetStatusPhase(0);
		return;
	}
	SortItemsByDictionary();

	SetStatusPhase(3);
	CheckItems();

	SetStatusPhase(2);
	if (options.CheckDup) {
		SortItemsByPosition();
		SetStatusPhase(5);
		FindRepeatedWords();
	}

	SetStatusPhase(2);
	SortItemsForPresentation();

	ReleaseKeptBlocks();
	itemCount = 0;
	SetStatusPhase(0);
}
