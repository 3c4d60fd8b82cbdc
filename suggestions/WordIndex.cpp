#include "suggestions/WordIndex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>

#include "dictionary/CharacterTables.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictStore.h"
#include "kit/support/MacRoman.h"
#include "dictionary/SuggestionTables.h"
#include "suggestions/GuessCost.h"

namespace {

std::unique_ptr<WordIndex> sIndex;

// The size levels of the word lists, most common first; a word listed at a
// level between two counts at the higher one.
constexpr int kLevels[] = {10, 20, 35, 40, 50, 55, 60, 70, 80, 95};
constexpr int kLevelCount = int(sizeof(kLevels) / sizeof(kLevels[0]));

uint8 LevelCode(int level)
{
	for (int k = 0; k < kLevelCount; k++) {
		if (level <= kLevels[k])
			return uint8(k + 1);
	}
	return kLevelRare;
}

// The companion file of the dictionary at `path`, next to it or in the
// program's folder; empty when there is none.
std::string LevelsPath(const std::string& path)
{
	std::string stem = path;
	const std::string extension = ".lxqd";
	if (stem.size() > extension.size() && stem.compare(stem.size() - extension.size(), extension.size(), extension) == 0)
		stem.resize(stem.size() - extension.size());
	const std::string beside = stem + ".levels";
	if (FILE* file = fopen(beside.c_str(), "r")) {
		fclose(file);
		return beside;
	}
	const size_t slash = beside.rfind('/');
	const std::string inProgramFolder
		= DictProgramFolder() + "/" + (slash == std::string::npos ? beside : beside.substr(slash + 1));
	if (FILE* file = fopen(inProgramFolder.c_str(), "r")) {
		fclose(file);
		return inProgramFolder;
	}
	return std::string();
}

// Where the walk of the trie is: the misspelled word's rows, the letters
// of the path so far.
struct Walk {
	const GuessCost& cost;
	int32 maxCost;
	WordIndex::Visitor& visitor;
	std::vector<int32> rows;
	uint8 path[kMaxCandidateLength + 1] = {};
};

} // namespace

const WordIndex* WordIndex::ForOpenDictionary()
{
	if (!DictIsOpen())
		return nullptr;
	const char* path = DictPath();
	if (sIndex == nullptr || sIndex->fPath != path || sIndex->fWordCount != DictWordCount()) {
		sIndex.reset();
		sIndex = std::make_unique<WordIndex>();
		sIndex->Build();
	}
	return sIndex.get();
}

void WordIndex::Release()
{
	sIndex.reset();
}

void WordIndex::Build()
{
	fPath = DictPath();
	fWordCount = DictWordCount();

	// Every word lowercased, one after the other with a 0 byte each.
	std::string text;
	std::vector<uint32> starts;
	text.reserve(size_t(fWordCount) * 11);
	starts.reserve(fWordCount);
	DictForEachWord([&](const char* word) {
		starts.push_back(uint32(text.size()));
		for (const char* p = word; *p != '\0'; p++)
			text += char(ToLowerByte(uint8(*p)));
		text += '\0';
		return true;
	});
	const char* base = text.data();
	std::sort(starts.begin(), starts.end(), [base](uint32 a, uint32 b) { return strcmp(base + a, base + b) < 0; });
	starts.erase(std::unique(starts.begin(), starts.end(),
					 [base](uint32 a, uint32 b) { return strcmp(base + a, base + b) == 0; }),
		starts.end());

	// Breadth first: each node's children are made together, so they lie
	// side by side. A node stands for the words starts[lo .. hi) that share
	// its `depth` first letters.
	struct Range {
		uint32 lo;
		uint32 hi;
		uint32 depth;
	};
	std::deque<Range> ranges;
	// One node per distinct prefix: what each word adds to the one before.
	size_t nodes = 1;
	for (size_t k = 0; k < starts.size(); k++) {
		const char* word = base + starts[k];
		size_t shared = 0;
		if (k > 0) {
			const char* before = base + starts[k - 1];
			while (word[shared] != '\0' && word[shared] == before[shared])
				shared++;
		}
		nodes += std::min(strlen(word), size_t(kMaxCandidateLength)) - std::min(shared, size_t(kMaxCandidateLength));
	}
	fFirstChild.reserve(nodes);
	fLabel.reserve(nodes);
	fChildCount.reserve(nodes);
	fLevel.reserve(nodes);
	fFirstChild.assign(1, 0);
	fLabel.assign(1, 0);
	fChildCount.assign(1, 0);
	fLevel.assign(1, 0);
	ranges.push_back({0, uint32(starts.size()), 0});
	for (size_t node = 0; !ranges.empty(); node++) {
		Range range = ranges.front();
		ranges.pop_front();
		uint32 lo = range.lo;
		// The word that ends here sorts first.
		if (lo < range.hi && base[starts[lo] + range.depth] == '\0') {
			fLevel[node] = kLevelRare;
			lo++;
		}
		fFirstChild[node] = uint32(fLabel.size());
		uint32 children = 0;
		while (lo < range.hi) {
			const uint8 letter = uint8(base[starts[lo] + range.depth]);
			uint32 hi = lo + 1;
			while (hi < range.hi && uint8(base[starts[hi] + range.depth]) == letter)
				hi++;
			// Words longer than the walk's rows are never suggested.
			if (range.depth < uint32(kMaxCandidateLength) && children < 255) {
				fFirstChild.push_back(0);
				fLabel.push_back(letter);
				fChildCount.push_back(0);
				fLevel.push_back(0);
				ranges.push_back({lo, hi, range.depth + 1});
				children++;
			}
			lo = hi;
		}
		fChildCount[node] = uint8(children);
	}
	std::vector<uint32>().swap(starts);
	std::string().swap(text);

	const std::string levels = LevelsPath(fPath);
	if (!levels.empty())
		ReadLevels(levels);
}

void WordIndex::ReadLevels(const std::string& path)
{
	FILE* file = fopen(path.c_str(), "r");
	if (file == nullptr)
		return;
	char line[512];
	std::string word;
	while (fgets(line, sizeof(line), file) != nullptr) {
		char* tab = strchr(line, '\t');
		if (tab == nullptr)
			continue;
		*tab = '\0';
		word.clear();
		if (!Utf8ToMacRoman(line, &word))
			continue;
		for (char& c : word)
			c = char(ToLowerByte(uint8(c)));
		const int32 node = FindNode(word.c_str());
		if (node < 0 || fLevel[size_t(node)] == 0)
			continue;
		const uint8 code = LevelCode(atoi(tab + 1));
		fLevel[size_t(node)] = std::min(fLevel[size_t(node)], code);
	}
	fclose(file);
}

int32 WordIndex::FindNode(const char* lowered) const
{
	uint32 node = 0;
	for (const char* p = lowered; *p != '\0'; p++) {
		const uint8 letter = uint8(*p);
		const uint8* first = fLabel.data() + fFirstChild[node];
		const uint8* last = first + fChildCount[node];
		const uint8* found = std::lower_bound(first, last, letter);
		if (found == last || *found != letter)
			return -1;
		node = uint32(found - fLabel.data());
	}
	return int32(node);
}

uint8 WordIndex::LevelOf(const char* lowered) const
{
	const int32 node = FindNode(lowered);
	return node < 0 ? 0 : fLevel[size_t(node)];
}

namespace {

// Walks the subtree of `child`, whose letter is walk.path[depth - 1] and
// whose row is walk row `depth`.
void WalkChildren(const std::vector<uint32>& firstChild, const std::vector<uint8>& label,
	const std::vector<uint8>& childCount, const std::vector<uint8>& level, uint32 node, int32 depth, Walk& walk)
{
	const uint32 first = firstChild[node];
	const uint32 end = first + childCount[node];
	const int32 width = walk.cost.Length() + 1;
	for (uint32 child = first; child < end; child++) {
		walk.path[depth] = label[child];
		const int32 smallest = walk.cost.NextRow(walk.rows.data(), walk.path, depth + 1);
		const int32 whole = walk.rows[size_t((depth + 1) * width + width - 1)];
		if (level[child] != 0 && whole <= walk.maxCost) {
			walk.path[depth + 1] = 0;
			walk.visitor.Visit(reinterpret_cast<const char*>(walk.path), whole, level[child]);
		}
		if (smallest <= walk.maxCost && depth + 1 < kMaxCandidateLength)
			WalkChildren(firstChild, label, childCount, level, child, depth + 1, walk);
	}
}

} // namespace

void WordIndex::Search(const GuessCost& cost, int32 maxCost, Visitor& visitor) const
{
	Walk walk {cost, maxCost, visitor, {}};
	walk.rows.assign(size_t((kMaxCandidateLength + 1) * (cost.Length() + 1)), 0);
	cost.FirstRow(walk.rows.data());
	const uint32 first = fFirstChild[0];
	const uint32 end = first + fChildCount[0];
	for (uint32 child = first; child < end; child++) {
		walk.maxCost = cost.SameFirstSound(fLabel[child]) ? maxCost : std::min(maxCost, kEditCost);
		// The root's child is walked as the only child of a node of its own.
		walk.path[0] = fLabel[child];
		const int32 smallest = cost.NextRow(walk.rows.data(), walk.path, 1);
		const int32 width = cost.Length() + 1;
		const int32 whole = walk.rows[size_t(width + width - 1)];
		if (fLevel[child] != 0 && whole <= walk.maxCost) {
			walk.path[1] = 0;
			visitor.Visit(reinterpret_cast<const char*>(walk.path), whole, fLevel[child]);
		}
		if (smallest <= walk.maxCost)
			WalkChildren(fFirstChild, fLabel, fChildCount, fLevel, child, 1, walk);
	}
}

namespace {

struct ClassWalk {
	const std::vector<uint32>& firstChild;
	const std::vector<uint8>& label;
	const std::vector<uint8>& childCount;
	const std::vector<uint8>& level;
	const uint8* rows;
	int32 count;
	std::string& path;
	std::vector<std::string>& out;
};

// `taken` class entries are matched; `last` is the letter the last one
// took (0 before the first), whose repeats it also takes.
void WalkClasses(const ClassWalk& walk, uint32 node, int32 taken, uint8 last)
{
	if (walk.level[node] != 0 && taken == walk.count)
		walk.out.push_back(walk.path);
	const uint32 first = walk.firstChild[node];
	const uint32 end = first + walk.childCount[node];
	for (uint32 child = first; child < end; child++) {
		const uint8 letter = walk.label[child];
		int32 next;
		if (last != 0 && letter == last)
			next = taken;
		else if (taken < walk.count && letter != 0 && strchr(LetterClasses[walk.rows[taken]], letter) != nullptr)
			next = taken + 1;
		else
			continue;
		walk.path.push_back(char(letter));
		WalkClasses(walk, child, next, letter);
		walk.path.pop_back();
	}
}

} // namespace

void WordIndex::MatchClasses(const char* prefix, const uint8* rows, int32 count, std::vector<std::string>& out) const
{
	const int32 node = FindNode(prefix);
	if (node < 0)
		return;
	std::string path(prefix);
	const ClassWalk walk {fFirstChild, fLabel, fChildCount, fLevel, rows, count, path, out};
	WalkClasses(walk, uint32(node), 0, 0);
}
