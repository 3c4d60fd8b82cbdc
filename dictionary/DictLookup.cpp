#include "dictionary/DictStore.h"

// Finding words: the master index names the page that can hold a word,
// then the page's words are searched. Both are 0-separated lists searched
// by bisection over byte offsets; where the words are in order, the
// bisection goes by a list of the entries (the index) or of the words
// (a page kept decoded, KeptPage), which finds what the one over the bytes
// finds.
// Each search remembers its steps (ListSearchMemo), so that the next one,
// for a word that shares its first bytes, takes again without comparing
// the steps whose outcome those bytes already decide.

#include <cstring>

#include "dictionary/CharacterTables.h"
#include "dictionary/DictStoreInternal.h"
#include "dictionary/StorageErrors.h"

namespace {

inline uint8 UpperAscii(uint8 b)
{
	return (b >= 'a' && b <= 'z') ? uint8(b - 32) : b;
}

// The built-in collation: the bytes compared with ASCII letter case folded
// (a-z as A-Z, every other byte by its value, a prefix before the longer
// word); among words that differ only in the case of ASCII letters, the
// first such difference decides, upper case first. Only a letter and its
// other case count as a case difference, so that the order is total and
// a bisection finds every word whichever items it probes. *decidedAt is
// the offset of the byte pair at which the result was decided: the
// comparison read key and word up to and including that offset, and
// nothing after it.
inline int16 CompareBuiltIn(const uint8* key, const uint8* word, int32* decidedAt)
{
	int caseOrder = 0;
	for (int32 i = 0;; i++) {
		uint8 k = key[i];
		uint8 w = word[i];
		if (k == w) {
			if (k == 0) {
				*decidedAt = i;
				return int16(caseOrder);
			}
			continue;
		}
		uint8 foldedK = UpperAscii(k);
		uint8 foldedW = UpperAscii(w);
		if (foldedK != foldedW) {
			*decidedAt = i;
			return int16(int(foldedK) - int(foldedW));
		}
		if (caseOrder == 0)
			caseOrder = int(k) - int(w);
	}
}

// The number of leading bytes that a and b share, counting their 0 bytes
// when they are equal.
int32 SharedBytes(const char* a, const char* b)
{
	int32 n = 0;
	while (a[n] == b[n]) {
		if (a[n] == 0)
			return n + 1;
		n++;
	}
	return n;
}

// The number of prefixes[0..count) at or below `prefix` (they rise), by a
// bisection without branches.
inline size_t PrefixesAtOrBelow(const uint64* prefixes, size_t count, uint64 prefix)
{
	if (count == 0)
		return 0;
	const uint64* base = prefixes;
	while (count > 1) {
		size_t half = count / 2;
		base = base[half] <= prefix ? base + half : base;
		count -= half;
	}
	return size_t(base - prefixes) + (*base <= prefix ? 1 : 0);
}

// The floor of a key among `count` words in strictly rising built-in order,
// of which prefixes[i] is word i's DictFoldedPrefix and keyPrefix the
// key's: the last word that sorts at or before the key, or -1 when the key
// sorts before every word. Among the words with the key's prefix,
// compareAt(i) compares the key with word i in full. *exact: the word
// found is the key.
// The prefixes before `from` are below the key's and those from `to` on
// above it.
template<typename CompareAt>
inline ptrdiff_t FloorByPrefix(const uint64* prefixes, size_t from, size_t to, uint64 keyPrefix, CompareAt compareAt,
	bool* exact)
{
	*exact = false;
	size_t above = from + PrefixesAtOrBelow(prefixes + from, to - from, keyPrefix);
	if (above == 0 || prefixes[above - 1] != keyPrefix)
		return ptrdiff_t(above) - 1;
	// The words with the key's prefix: a bisection by full comparison.
	size_t low = above - 1;
	while (low > 0 && prefixes[low - 1] == keyPrefix && above - low < 4)
		low--;
	if (low > 0 && prefixes[low - 1] == keyPrefix) {
		size_t below = 0;
		size_t high = low;
		while (below < high) {
			size_t middle = below + (high - below) / 2;
			if (prefixes[middle] < keyPrefix)
				below = middle + 1;
			else
				high = middle;
		}
		low = below;
	}
	size_t high = above;
	while (low < high) {
		size_t middle = low + (high - low) / 2;
		int order = compareAt(middle);
		if (order == 0) {
			*exact = true;
			return ptrdiff_t(middle);
		}
		if (order > 0)
			low = middle + 1;
		else
			high = middle;
	}
	return ptrdiff_t(low) - 1;
}

// Bisection over a 0-separated list text[0..end], where text[0] and
// text[end] are 0 bytes and each item's word starts `skip` bytes after the
// 0 byte before it. Returns the offset of the 0 byte before the item equal
// to key, else before the item with the greatest word below key, else 0
// (the first item). *exact tells whether the item is equal.
//
// With a memo (built-in collation only: it depends on nothing but the bytes
// compared, where the other collations depend on character tables that may
// be set anew), the steps that the last search took and whose comparison
// was decided within the bytes this key shares with the last one are
// replayed instead of compared; the result is the same as without it.
int32 SearchList(int16 language, const char* text, int32 end, int32 skip, const char* key, bool* exact,
	ListSearchMemo* memo)
{
	int32 low = 0;
	int32 high = end;
	int32 best = 0;
	*exact = false;
	if (memo != nullptr) {
		int32 shared = SharedBytes(key, memo->key.c_str());
		int32 replayed = 0;
		while (replayed < memo->stepCount && memo->steps[replayed].decidedAt < shared) {
			const ListSearchMemo::Step& step = memo->steps[replayed++];
			if (step.order == 0) {
				*exact = true;
				return step.probe;
			}
			if (step.order > 0) {
				best = step.probe;
				low = step.itemEnd;
			} else {
				high = step.probe;
			}
		}
		memo->stepCount = replayed;
		memo->key.assign(key);
	}
	while (low < high) {
		int32 probe = low + (high - low) / 2;
		// Back to the last 0 byte above low, else to low (words are short:
		// a plain scan beats a call).
		if (text[probe] != 0) {
			probe--;
			while (probe > low && text[probe] != 0)
				probe--;
		}
		// Entries are at least `skip` bytes long in a sound list; a short
		// one compares as the empty word.
		int32 itemStart = probe + skip;
		const char* item = text + itemStart;
		if (skip > 1 && (itemStart > end || text[probe + 1] == 0 || text[probe + 2] == 0))
			item = "";
		int32 decidedAt = 0;
		int16 order = memo != nullptr
			? CompareBuiltIn(reinterpret_cast<const uint8*>(key), reinterpret_cast<const uint8*>(item), &decidedAt)
			: DictCompareForLanguage(language, key, item);
		int32 itemEnd = 0;
		if (order > 0) {
			itemEnd = probe + 1;
			while (itemEnd < end && text[itemEnd] != 0)
				itemEnd++;
		}
		if (memo != nullptr && memo->stepCount < ListSearchMemo::kMaxSteps)
			memo->steps[memo->stepCount++] = {probe, itemEnd, decidedAt, order};
		if (order == 0) {
			*exact = true;
			return probe;
		}
		if (order > 0) {
			best = probe;
			low = itemEnd;
		} else {
			high = probe;
		}
	}
	return best;
}

// Whether a search of text[0..end] may use a memo: the collation is the
// built-in one, and the list ends in its 0 byte, so that no comparison reads
// past the end.
bool MemoUsable(const char* text, int32 end)
{
	return gDict.dictLanguage == 1 && text[end] == 0;
}

ListSearchMemo* IndexSearchMemo()
{
	if (gDict.indexBlock == nullptr || !MemoUsable(reinterpret_cast<const char*>(gDict.KeyArea()), gDict.keyAreaEnd))
		return nullptr;
	return &gDict.indexSearch;
}

// The current page's memo, forgotten unless it was taken on the page text
// as it stands.
ListSearchMemo* PageSearchMemo()
{
	if (!MemoUsable(DictPageText, DictPageLength - 1))
		return nullptr;
	ListSearchMemo& memo = gDict.pageSearch;
	if (memo.textVersion != gDict.pageTextVersion) {
		memo.Forget();
		memo.textVersion = gDict.pageTextVersion;
	}
	return &memo;
}

// Lists the entries of the key area in gDict.indexEntries, and tells whether
// a search may go by them: the built-in collation, every entry with its
// page code, the keys in strictly rising order. A bisection over the
// entries then finds what the bisection over the bytes finds.
bool BuildIndexEntries()
{
	const char* keys = reinterpret_cast<const char*>(gDict.KeyArea());
	const int32 end = gDict.keyAreaEnd;
	gDict.indexEntriesBuilt = true;
	gDict.indexEntriesUsable = false;
	gDict.indexEntries.clear();
	gDict.indexPrefixes.clear();
	gDict.lastIndexEntry = 0;
	if (gDict.dictLanguage != 1 || end <= 0 || keys[0] != 0 || keys[end] != 0)
		return false;
	for (int32 z = 0; z < end;) {
		int32 next = EntryEnd(z);
		if (next < z + 3)
			return false;
		gDict.indexEntries.push_back(z);
		gDict.indexPrefixes.push_back(DictFoldedPrefix(keys + z + 3));
		z = next;
	}
	gDict.indexBuckets.assign(257, 0);
	size_t entry = 0;
	for (size_t b = 0; b < 257; b++) {
		while (entry < gDict.indexPrefixes.size() && (gDict.indexPrefixes[entry] >> 56) < b)
			entry++;
		gDict.indexBuckets[b] = int32(entry);
	}
	int32 decidedAt;
	for (size_t i = 1; i < gDict.indexEntries.size(); i++) {
		const uint8* before = reinterpret_cast<const uint8*>(keys + gDict.indexEntries[i - 1] + 3);
		const uint8* after = reinterpret_cast<const uint8*>(keys + gDict.indexEntries[i] + 3);
		if (CompareBuiltIn(before, after, &decidedAt) >= 0)
			return false;
	}
	gDict.indexEntriesUsable = true;
	return true;
}

// FindKey by the list of entries; false when it cannot be used.
bool FindKeyByEntry(const char* word, int32* z, bool* exact)
{
	if (gDict.indexBlock == nullptr || gDict.dictLanguage != 1)
		return false;
	if (!gDict.indexEntriesBuilt)
		BuildIndexEntries();
	if (!gDict.indexEntriesUsable)
		return false;
	const uint8* keys = gDict.KeyArea();
	const uint8* key = reinterpret_cast<const uint8*>(word);
	const std::vector<int32>& entries = gDict.indexEntries;
	const uint64 keyPrefix = DictFoldedPrefix(word);
	// The sign of the comparison of the key with entry i: by the prefixes
	// where they differ.
	auto compare = [&](size_t i) {
		uint64 prefix = gDict.indexPrefixes[i];
		if (keyPrefix != prefix)
			return keyPrefix < prefix ? -1 : 1;
		int32 decidedAt;
		return int(CompareBuiltIn(key, keys + entries[i] + 3, &decidedAt));
	};
	*exact = false;
	// Lookups in dictionary order mostly stay within the entry found last.
	const size_t last = gDict.lastIndexEntry;
	if (last < entries.size()) {
		int order = compare(last);
		if (order == 0)
			*exact = true;
		if (order == 0 || (order < 0 && last == 0)
			|| (order > 0 && (last + 1 == entries.size() || compare(last + 1) < 0))) {
			*z = entries[last];
			return true;
		}
	}
	// The entries whose keys start with the key's first byte (case folded).
	const size_t firstByte = size_t(keyPrefix >> 56);
	ptrdiff_t floor = FloorByPrefix(
		gDict.indexPrefixes.data(), size_t(gDict.indexBuckets[firstByte]), size_t(gDict.indexBuckets[firstByte + 1]),
		keyPrefix,
		[&](size_t i) {
			int32 decidedAt;
			return int(CompareBuiltIn(key, keys + entries[i] + 3, &decidedAt));
		},
		exact);
	gDict.lastIndexEntry = floor < 0 ? 0 : size_t(floor);
	*z = entries[gDict.lastIndexEntry];
	return true;
}

// The search of the current page from where the last one ended, when the
// page's words are in strict order: the word found, or the few after it, in
// place of a bisection (lookups in dictionary order mostly stay there).
// False when it cannot tell; *z and *exact are then untouched.
bool SearchPageNear(const char* word, int32* z, bool* exact)
{
	constexpr int kMostWordsAhead = 3;
	const char* text = DictPageText;
	const int32 end = DictPageLength - 1;
	if (end <= 0 || gDict.pageLastVersion != gDict.pageTextVersion || !MemoUsable(text, end))
		return false;
	if (gDict.pageOrderVersion != gDict.pageTextVersion) {
		gDict.pageInOrder = PageWordsInOrder(text, DictPageLength);
		gDict.pageOrderVersion = gDict.pageTextVersion;
	}
	if (!gDict.pageInOrder)
		return false;
	const uint8* key = reinterpret_cast<const uint8*>(word);
	int32 at = gDict.pageLast;
	int32 floor = -1; // the last item known to sort before the key
	int32 decidedAt;
	for (int step = 0; step <= kMostWordsAhead && at < end; step++) {
		int16 order = CompareBuiltIn(key, reinterpret_cast<const uint8*>(text + at + 1), &decidedAt);
		if (order == 0) {
			*exact = true;
			*z = at;
			return true;
		}
		if (order < 0) {
			if (floor < 0 && at != 0)
				return false;
			*exact = false;
			*z = floor < 0 ? 0 : floor;
			return true;
		}
		floor = at;
		at += 1 + int32(strlen(text + at + 1));
	}
	if (at < end)
		return false;
	*exact = false;
	*z = floor;
	return true;
}

// The search of the current page by its kept table (KeptPage), when the
// page was made current from a kept page whose words are in order and its
// text has not changed since. The words that sort before the table's shared
// folded bytes, or after them, are settled by those bytes; the rest by
// their next eight folded bytes where these differ, by a full comparison
// where they do not. False when there is no table; *z and *exact are then
// untouched.
bool SearchPageByTable(const char* word, int32* z, bool* exact)
{
	if (gDict.keptTextVersion != gDict.pageTextVersion || gDict.currentPage < 0
		|| size_t(gDict.currentPage) >= gDict.kept.size() || gDict.dictLanguage != 1)
		return false;
	const KeptPage& page = gDict.kept[size_t(gDict.currentPage)];
	const size_t count = size_t(page.count);
	if (count == 0)
		return false;
	const uint8* key = reinterpret_cast<const uint8*>(word);
	const uint8* text = reinterpret_cast<const uint8*>(DictPageText);
	const uint8* first = text + 1;
	for (int32 i = 0; i < page.shared; i++) {
		uint8 k = UpperAscii(key[i]);
		uint8 w = UpperAscii(first[i]);
		if (k != w) {
			*exact = false;
			*z = k < w ? 0 : int32(page.Starts()[count - 1]);
			return true;
		}
	}
	// Past the shared bytes, the first folded difference decides as it
	// would from the start; a word equal to the key but for case is
	// compared from the start, for the first case difference.
	const int32 shared = page.shared;
	const uint8* keyRest = key + shared;
	const uint16* starts = page.Starts();
	size_t low = 0;
	size_t high = count;
	int32 decidedAt;
	*exact = false;
	while (low < high) {
		size_t middle = low + (high - low) / 2;
		const uint8* item = text + starts[middle] + 1;
		int16 order = CompareBuiltIn(keyRest, item + shared, &decidedAt);
		if (keyRest[decidedAt] == 0 && item[shared + decidedAt] == 0)
			order = CompareBuiltIn(key, item, &decidedAt);
		if (order == 0) {
			*exact = true;
			*z = starts[middle];
			return true;
		}
		if (order > 0)
			low = middle + 1;
		else
			high = middle;
	}
	*z = low == 0 ? 0 : int32(starts[low - 1]);
	return true;
}

// The page after where `key`'s entry stood before it was removed.
int32 PageAfterRemovedKey(const char* key)
{
	bool exact;
	int32 z = FindKey(key, &exact);
	if (DictCompare(key, reinterpret_cast<const char*>(gDict.KeyArea()) + z + 3) < 0)
		return EntryPageAt(z);
	int32 end = EntryEnd(z);
	return end >= gDict.keyAreaEnd ? -1 : EntryPageAt(end);
}

} // namespace

int16 DictCompare(const char* key, const char* word)
{
	return DictCompareForLanguage(gDict.dictLanguage, key, word);
}

int16 DictCompareForLanguage(int16 language, const char* key, const char* word)
{
	if (language > 1)
		return CompareAccented(key, word);
	int32 decidedAt;
	return CompareBuiltIn(reinterpret_cast<const uint8*>(key), reinterpret_cast<const uint8*>(word), &decidedAt);
}

int32 DictSearchList(int16 language, const char* text, int32 end, int32 skip, const char* key, bool* exact)
{
	return SearchList(language, text, end, skip, key, exact, nullptr);
}

int32 FindKey(const char* word, bool* exact)
{
	int32 z;
	if (FindKeyByEntry(word, &z, exact))
		return z;
	const char* keys = reinterpret_cast<const char*>(gDict.KeyArea());
	return SearchList(gDict.dictLanguage, keys, gDict.keyAreaEnd, 3, word, exact, IndexSearchMemo());
}

void ForgetIndexSearch()
{
	gDict.indexSearch.Forget();
	gDict.indexEntriesBuilt = false;
}

bool PageWordsInOrder(const char* text, int32 length)
{
	if (length < 1 || text[length - 1] != 0)
		return false;
	int32 decidedAt;
	const char* previous = nullptr;
	for (int32 at = 1; at < length; at += int32(strlen(text + at)) + 1) {
		if (previous != nullptr
			&& CompareBuiltIn(reinterpret_cast<const uint8*>(previous), reinterpret_cast<const uint8*>(text + at),
				   &decidedAt)
				>= 0)
			return false;
		previous = text + at;
	}
	return true;
}

void KeepPage(KeptPage& page, const char* text, int32 length, int16 words)
{
	// One pass for the order (as PageWordsInOrder) and the offsets; offsets
	// are 16-bit, and a page text that long is far beyond any page.
	std::vector<uint16>& starts = gDict.keepStarts;
	starts.clear();
	bool inOrder = length >= 1 && text[length - 1] == 0;
	const bool tabled = length > 1 && length <= 65535;
	const uint8* previous = nullptr;
	int32 decidedAt;
	for (int32 at = 1; inOrder && at < length; at += int32(strlen(text + at)) + 1) {
		const uint8* word = reinterpret_cast<const uint8*>(text + at);
		if (previous != nullptr && CompareBuiltIn(previous, word, &decidedAt) >= 0)
			inOrder = false;
		previous = word;
		if (tabled)
			starts.push_back(uint16(at - 1));
	}
	const int32 count = inOrder ? int32(starts.size()) : 0;
	// The words between the first and the last in order share the folded
	// bytes these two share.
	int32 shared = 0;
	if (count > 0) {
		const char* first = text + 1;
		const char* last = text + starts.back() + 1;
		while (first[shared] != 0 && UpperAscii(uint8(first[shared])) == UpperAscii(uint8(last[shared])))
			shared++;
	}
	page.length = length;
	page.count = count;
	page.shared = shared;
	page.words = words;
	page.inOrder = inOrder;
	page.block = std::make_unique_for_overwrite<uint16[]>(size_t((length + 2) / 2 + count));
	memcpy(page.Text(), text, size_t(length));
	page.Text()[length] = 0;
	if (count > 0)
		memcpy(page.block.get() + (length + 2) / 2, starts.data(), sizeof(uint16) * size_t(count));
}

int32 EntryEnd(int32 z)
{
	const uint8* keys = gDict.KeyArea();
	int32 end = z + 1;
	while (end < gDict.keyAreaEnd && keys[end] != 0)
		end++;
	return end;
}

int32 EntryPageAt(int32 z)
{
	return DecodePageNo(gDict.KeyArea() + z + 1);
}

int32 FindEntryOfPage(int32 page)
{
	for (int32 z = 0; z < gDict.keyAreaEnd; z = EntryEnd(z)) {
		if (EntryPageAt(z) == page)
			return z;
	}
	return -1;
}

bool DictLookup(const char* word, int32& pos)
{
	// Without an open dictionary nothing is found and no page is loaded.
	if (!gDict.open) {
		pos = 0;
		DictLastFound = false;
		return false;
	}
	bool exact;
	int32 page = EntryPageAt(FindKey(word, &exact));
	if (page != gDict.currentPage && DictPageDirty) {
		// Writing the changed page back may split it and renumber pages.
		DictFlushPage();
		page = EntryPageAt(FindKey(word, &exact));
	}
	if (page > gDict.lastPage || page < 0) {
		DictFlushPage();
		UnexpectedError(6, int16(page));
	}
	LoadPage(page);
	int32 z;
	if (!SearchPageNear(word, &z, &exact) && !SearchPageByTable(word, &z, &exact))
		z = SearchList(gDict.dictLanguage, DictPageText, DictPageLength - 1, 1, word, &exact, PageSearchMemo());
	gDict.pageLast = z;
	gDict.pageLastVersion = gDict.pageTextVersion;
	pos = z + 1;
	DictLastFound = exact;
	return exact;
}

int16 DictPageAfter(const char* word)
{
	if (!gDict.open)
		return -1;
	bool exact;
	int32 z = FindKey(word, &exact);
	int32 end = EntryEnd(z);
	if (end >= gDict.keyAreaEnd)
		return -1;
	return int16(EntryPageAt(end));
}

void DictWalkReset()
{
	gDict.walkMark = 0;
}

int32 DictWalk(int32 pos)
{
	if (!gDict.open)
		return -1;
	if (pos < DictPageLength)
		return pos;
	if (DictPageDirty)
		DictFlushPage();
	int32 page = DictPageLength > 1 ? DictPageAfter(DictPageText + 1) : PageAfterRemovedKey(DictEmptiedPageKey());
	if (page <= gDict.walkMark)
		return -1;
	if (page > gDict.lastPage) {
		DictFlushPage();
		UnexpectedError(6, int16(page));
	}
	gDict.walkMark = page;
	LoadPage(page);
	return 1;
}

int16 DictFindEntry(const char* word)
{
	if (!gDict.open)
		return 0;
	bool exact;
	int32 found = FindKey(word, &exact);
	int16 entry = 0;
	for (int32 z = 0; z < found; z = EntryEnd(z))
		entry++;
	return entry;
}

const char* DictEntryKey(int16 entry)
{
	if (!gDict.open || entry < 0 || entry > gDict.lastEntry)
		return nullptr;
	int32 z = 0;
	for (int16 k = 0; k < entry; k++)
		z = EntryEnd(z);
	return reinterpret_cast<const char*>(gDict.KeyArea()) + z + 3;
}

int16 DictEntryPage(int16 entry)
{
	if (!gDict.open || entry < 0 || entry > gDict.lastEntry)
		return -1;
	int32 z = 0;
	for (int16 k = 0; k < entry; k++)
		z = EntryEnd(z);
	return int16(EntryPageAt(z));
}
