#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "dictionary/DictStoreInternal.h"
#include "dictionary/DictVerify.h"
#include "kit/support/MacRoman.h"
#include "tests/dictionary/DictTestSupport.h"

namespace {

int64 FileSize(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? int64(st.st_size) : -1;
}

std::string Verify(const std::string& path)
{
	DictFileFigures figures;
	std::string message;
	return VerifyDictionaryFile(path.c_str(), &figures, &message) ? "ok" : message;
}

std::string Contents(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> WalkAll()
{
	std::vector<std::string> words;
	DictForEachWord([&words](const char* word) {
		words.push_back(word);
		return true;
	});
	return words;
}

class StoreTest : public DictTest {
protected:
	void Open(const std::string& path, dict_access access = DICT_READ_WRITE)
	{
		ASSERT_EQ(DictOpenFile(path.c_str(), access, nullptr), DICT_OPEN_OK);
	}
};

TEST_F(StoreTest, LookupPositionsAndWalk)
{
	Open(Build("small.lxqd", {"Paris", "apple", "cat", "cats", "dog"}));
	int32 pos;
	EXPECT_TRUE(DictLookup("Paris", pos));
	EXPECT_FALSE(DictLookup("paris", pos));
	EXPECT_STREQ(DictPageText + pos, "Paris");
	EXPECT_FALSE(DictLookup("Aardvark", pos));
	EXPECT_EQ(pos, 1);
	EXPECT_FALSE(DictLookup("zebra", pos));
	EXPECT_STREQ(DictPageText + pos, "Paris");
	EXPECT_EQ(WalkAll(), (std::vector<std::string>{"apple", "cat", "cats", "dog", "Paris"}));
	EXPECT_LT(DictWalk(DictPageLength), 0);
}

TEST_F(StoreTest, WithoutAnOpenDictionaryNothingIsFound)
{
	DictClose();
	int32 pos = -1;
	EXPECT_FALSE(DictLookup("a", pos));
	EXPECT_EQ(pos, 0);
	EXPECT_FALSE(DictLastFound);
	DictWalkReset();
	EXPECT_LT(DictWalk(DictPageLength), 0);
	EXPECT_EQ(DictPageAfter("a"), -1);
}

// Checks a lookup against a search from scratch: the floor entry of the
// index by a linear scan, and the word by a scan of the page.
void ExpectLookupAsFromScratch(const std::string& word)
{
	// The lookup first writes a changed page back, which may split it.
	int32 pos;
	bool found = DictLookup(word.c_str(), pos);
	int16 entry = 0;
	for (int16 e = 1; e <= DictLastEntry(); e++) {
		if (DictCompare(DictEntryKey(e), word.c_str()) <= 0)
			entry = e;
	}
	ASSERT_EQ(DictFindEntry(word.c_str()), entry) << word;
	ASSERT_EQ(DictCurrentPage(), DictEntryPage(entry)) << word;
	int32 expected = 1;
	bool present = false;
	for (int32 p = 1; p < DictPageLength; p += int32(strlen(DictPageText + p)) + 1) {
		int16 order = DictCompare(word.c_str(), DictPageText + p);
		if (order >= 0)
			expected = p;
		present = present || order == 0;
	}
	ASSERT_EQ(found, present) << word;
	ASSERT_EQ(pos, expected) << word;
}

// Lookups remember their last searches of the index and of the page; every
// change of either must make the next lookup search afresh.
TEST_F(StoreTest, LookupsAfterChangesAreThoseOfAFreshSearch)
{
	Open(Build("changes.lxqd", NumberedWords(600, "m")));
	int16 entriesBefore = DictLastEntry();
	for (const std::string& word : NumberedWords(600, "m"))
		ExpectLookupAsFromScratch(word);
	// Adding in dictionary order: the page text changes under each lookup,
	// and pages split, inserting keys and renumbering pages.
	for (int i = 0; i < 600; i++) {
		char base[16];
		snprintf(base, sizeof(base), "m%05d", i);
		for (const char* tail : {"a", "ab", "b"}) {
			std::string word = std::string(base) + tail;
			ExpectLookupAsFromScratch(word);
			DictAddWord(word.c_str());
			ExpectLookupAsFromScratch(word);
			ExpectLookupAsFromScratch(std::string(base) + "aa");
		}
	}
	ASSERT_GT(DictLastEntry(), entriesBefore + 5);
	// Deleting the first words of pages replaces their keys.
	for (int16 e = DictLastEntry(); e >= 1; e -= 3) {
		std::string key = DictEntryKey(e);
		int32 pos;
		ASSERT_TRUE(DictLookup(key.c_str(), pos));
		DictDeleteWord(key.c_str(), pos);
		ExpectLookupAsFromScratch(key);
		ExpectLookupAsFromScratch(key + "a");
	}
}

TEST_F(StoreTest, EveryWordOfManyPagesIsFoundAndWalked)
{
	std::vector<std::string> words = NumberedWords(9000);
	Open(Build("many.lxqd", words));
	ASSERT_GT(DictLastPage(), 20);
	for (const std::string& word : words) {
		int32 pos;
		ASSERT_TRUE(DictLookup(word.c_str(), pos)) << word;
	}
	EXPECT_EQ(WalkAll(), words);
	// A key after the last key of the index is searched in the last page.
	int32 pos;
	EXPECT_FALSE(DictLookup("x", pos));
	EXPECT_EQ(DictCurrentPage(), DictLastPage());
}

// Random words of ASCII letters, marks and the accented bytes the store
// accepts, many of them 32 apart from a letter or from each other.
std::string RandomWord(std::mt19937& random)
{
	static const std::string bytes = std::string("aAbBeEnNoOsSvVyYzZ'-.!@`[{") + "\x80\x81\x83\x85\x8A\x8C\x8E"
		"\x8F\x96\x99\x9A\x9F\xA7\xAE\xBE\xCA\xCE\xCF";
	std::uniform_int_distribution<size_t> length(1, 9);
	std::uniform_int_distribution<size_t> pick(0, bytes.size() - 1);
	std::string word;
	for (size_t n = length(random); word.size() < n;)
		word += bytes[pick(random)];
	return word;
}

// Lookups that change page at almost every word, as a text's words do, go
// by what is kept of each page decoded before: on pages whose words share
// long leading bytes, keys that leave those bytes early or late, differ
// in case inside them, stop short in them or run on past a word, are
// found or placed as a fresh search places them, the first time a page is
// met and when it is met again.
TEST_F(StoreTest, LookupsInTextOrderAreThoseOfAFreshSearch)
{
	std::mt19937 random(7);
	std::vector<std::string> words;
	for (const char* prefix : {"interconnect", "Interconnect", "overs", "un"}) {
		for (int i = 0; i < 250; i++)
			words.push_back(prefix + RandomWord(random));
	}
	Open(Build("shared.lxqd", words));
	ASSERT_GT(DictLastPage(), 8);
	std::vector<std::string> keys;
	for (size_t i = 0; i < words.size(); i += 7) {
		const std::string& word = words[i];
		keys.push_back(word);
		for (const char* tail : {"a", "z", "\x80", "!"})
			keys.push_back(word + tail);
		for (size_t n = 0; n < word.size(); n++) {
			keys.push_back(word.substr(0, n));
			std::string other = word;
			other[n] = char(other[n] ^ 0x20);
			keys.push_back(other);
			other[n] = char(word[n] + 1);
			keys.push_back(other);
		}
	}
	std::shuffle(keys.begin(), keys.end(), random);
	for (int pass = 0; pass < 2; pass++) {
		for (const std::string& key : keys)
			ASSERT_NO_FATAL_FAILURE(ExpectLookupAsFromScratch(key)) << "pass " << pass;
	}
}

// Whatever is added and deleted, and wherever pages split, every word in the
// dictionary is found and no other, before and after the file is reopened.
TEST_F(StoreTest, RandomAddsAndDeletesLeaveEveryWordFindable)
{
	std::mt19937 random(20261218);
	std::set<std::string> stored;
	std::vector<std::string> initial;
	for (int i = 0; i < 400; i++)
		initial.push_back(RandomWord(random));
	std::string path = Build("random.lxqd", initial);
	stored.insert(initial.begin(), initial.end());
	Open(path);
	int16 pagesBefore = DictLastPage();
	auto expectFound = [&](const char* when) {
		int32 pos;
		for (const std::string& word : stored)
			ASSERT_TRUE(DictLookup(word.c_str(), pos)) << when << ": " << word;
	};
	for (int round = 0; round < 6; round++) {
		for (int i = 0; i < 800; i++) {
			std::string word = RandomWord(random);
			DictAddWord(word.c_str());
			stored.insert(word);
		}
		// Delete about one word in eight, first words of pages among them.
		std::vector<std::string> gone;
		std::uniform_int_distribution<int> oneIn(0, 7);
		for (const std::string& word : stored) {
			if (oneIn(random) == 0)
				gone.push_back(word);
		}
		for (const std::string& word : gone) {
			int32 pos;
			ASSERT_TRUE(DictLookup(word.c_str(), pos)) << "before deleting: " << word;
			DictDeleteWord(word.c_str(), pos);
			stored.erase(word);
			ASSERT_FALSE(DictLookup(word.c_str(), pos)) << "after deleting: " << word;
		}
		ASSERT_NO_FATAL_FAILURE(expectFound("after changes"));
	}
	EXPECT_GT(DictLastPage(), pagesBefore + 10);
	DictClose();
	EXPECT_EQ(Verify(path), "ok");
	Open(path);
	ASSERT_NO_FATAL_FAILURE(expectFound("reopened"));
	std::vector<std::string> walked = WalkAll();
	EXPECT_EQ(std::set<std::string>(walked.begin(), walked.end()), stored);
	EXPECT_EQ(walked.size(), stored.size());
}

// Accented words of the bundled list and the words next to them in its
// order (UTF-8): where bytes 32 apart were taken for a case pair, lookups
// missed a third of these and the builder left them out.
TEST_F(StoreTest, TheBuilderKeepsAndFindsEveryWord)
{
	const char* utf8[] = {
		"Aurangabad", "Aurangabad's", "Composite", "Counselor", "Counselor's", "Couéism", "Couéism's", "LP's",
		"LPG", "MS's", "MSG's", "Msgr", "OHG", "Porfirio", "Porfirio's", "PyTorch", "PyTorch's", "Pôrto",
		"Pôrto's", "Roundhead", "Roundhead's", "Saône", "Saône's", "Trossachs", "Trotski", "aunty", "aunty's",
		"aïoli", "components", "compony", "comport", "compère", "compèred", "compères", "compèring",
		"councilwoman's", "councilwomen", "galoots", "galop", "galore", "galosh", "galoshes", "galère", "galères",
		"porcupine's", "porcupines", "pyrrhuloxias", "pyrrolidine", "père", "roué", "roué's", "say's", "sayings",
		"sayonara", "sayonaras", "tropospheres", "tropospheric", "très",
	};
	std::vector<std::string> words;
	for (const char* word : utf8) {
		words.emplace_back();
		ASSERT_TRUE(Utf8ToMacRoman(word, &words.back())) << word;
	}
	std::string path = PathOf("kept.lxqd");
	DictBuildResult result;
	ASSERT_TRUE(BuildTestDictionary(path, words, &result));
	EXPECT_EQ(result.words, int32(words.size()));
	EXPECT_TRUE(result.rejected.empty());
	EXPECT_EQ(Verify(path), "ok");
	// What a page's stream leaves unused is written as zero, on one page
	// and on many.
	std::string many = PathOf("many.lxqd");
	DictBuildResult manyResult;
	ASSERT_TRUE(BuildTestDictionary(many, NumberedWords(3000), &manyResult));
	ASSERT_GT(manyResult.pages, 10);
	std::pair<std::string, int32> built[] = {{Contents(path), result.pages}, {Contents(many), manyResult.pages}};
	for (const auto& [file, pages] : built) {
		for (size_t page = 512; page <= 512 * size_t(pages) && page + 512 <= file.size(); page += 512) {
			size_t used = std::min(size_t(uint8(file[page])) << 8 | uint8(file[page + 1]), size_t(510));
			std::string unused = file.substr(page + 2 + used, 510 - used);
			EXPECT_EQ(unused.find_first_not_of('\0'), std::string::npos) << "page at " << page;
		}
	}
	Open(path, DICT_READ_ONLY);
	for (const std::string& word : words) {
		int32 pos;
		EXPECT_TRUE(DictLookup(word.c_str(), pos)) << MacRomanToUtf8(word);
	}
}

// A copy of `path` named `name`, with `bytes` written at `offset`.
std::string PatchedCopy(const std::string& path, const std::string& name, off_t offset, std::vector<uint8> bytes)
{
	std::string copy = std::filesystem::path(path).replace_filename(name);
	std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
	int fd = open(copy.c_str(), O_RDWR);
	EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), offset), ssize_t(bytes.size()));
	close(fd);
	return copy;
}

// Damage that the reader passes over in silence, each in one byte or two of
// a one-page file, is reported by verify; the structural part of it keeps
// a change from writing to the file, which opens read-only with an alert.
TEST_F(StoreTest, VerifyReportsDamageAndChangesLeaveDamagedFilesAlone)
{
	// Page 0's stream: walk (4 literals, terminator 0x84: the next word
	// shares 4 bytes), walked (suffix "ed": 0xB0, continuation 0x84),
	// walking (suffix "ing": 0xB2, continuation 0x80), zebra (literals).
	std::string path = Build("sound.lxqd", {"walk", "walked", "walking", "zebra"});
	const off_t stream = 512 + 2;
	std::vector<uint8> expected = {0x77, 0x61, 0x6C, 0x6B, 0x84, 0xB0, 0x84, 0xB2, 0x80, 0x7A, 0x65};
	{
		std::string bytes = Contents(path).substr(size_t(stream), expected.size());
		ASSERT_EQ(std::vector<uint8>(bytes.begin(), bytes.end()), expected);
	}
	// zebra, walked, walking, walk: zebra sorts first, so a lookup of it
	// searches the index's first page but the page search never reaches it.
	RawPage swapped;
	std::string text = std::string(1, '\0') + "walk" + '\0' + "zebra" + '\0' + "walked" + '\0' + "walking" + '\0';
	ASSERT_EQ(EncodePage(text.data(), int32(text.size()), &swapped), 0);
	std::vector<uint8> swappedPage(kSectorSize);
	PageToFile(swapped, swappedPage.data());

	struct Case {
		const char* name;
		off_t offset;
		std::vector<uint8> bytes;
		const char* message;
		bool structural;
	} cases[] = {
		{"cut.lxqd", 512, {0x00, 0x03}, "page 0: the word stream ends inside word 0 (pageUsed 3)", true},
		{"shared.lxqd", stream + 4, {0x8F}, "page 0: word 1 shares 15 bytes with the word before it, which has 4",
			true},
		{"continuation.lxqd", stream + 6, {0x44}, "page 0: word 1 has the continuation byte 0x44", true},
		{"escape.lxqd", stream + 9, {0x7E, 0x00}, "page 0: word 3 escapes a 0 byte at stream byte 10", true},
		{"language.lxqd", 4, {0x00, 0x07}, "language 7 is not one of this program (1 to 4)", true},
		{"negative.lxqd", 4, {0x80, 0x01}, "language -32767 is not one of this program (1 to 4)", true},
		{"unfound.lxqd", 512, swappedPage, "page 0: a lookup does not find \"zebra\"", false},
	};
	EXPECT_EQ(Verify(path), "ok");
	std::string damage;
	EXPECT_FALSE(DictFileIsDamaged(path.c_str(), &damage)) << damage;
	for (const Case& c : cases) {
		std::string copy = PatchedCopy(path, c.name, c.offset, c.bytes);
		EXPECT_EQ(Verify(copy), c.message) << c.name;
		damage.clear();
		EXPECT_EQ(DictFileIsDamaged(copy.c_str(), &damage), c.structural) << c.name;
		if (!c.structural)
			continue;
		EXPECT_EQ(damage, c.message) << c.name;
		std::string before = Contents(copy);
		Open(copy);
		EXPECT_TRUE(DictIsLocked()) << c.name;
		EXPECT_EQ(Alerts().back(), copy + " is damaged (" + c.message + "); it is opened read-only.");
		DictAddWord("yak");
		EXPECT_EQ(Alerts().back(), "Dictionary is locked, can't add words.");
		DictClose();
		EXPECT_TRUE(Contents(copy) == before) << c.name << " was changed";
	}
}

TEST_F(StoreTest, BlockCache)
{
	Open(Build("cache.lxqd", NumberedWords(9000)));
	ASSERT_GT(DictLastPage(), 25);
	RawPage page;
	EmptyCache();
	ReadPage(0, &page);
	ReadPage(2, &page);
	ASSERT_EQ(gDict.cacheCount, 1);
	EXPECT_EQ(gDict.cacheTable[0].useCount, 2);
	ReadPage(5, &page);
	ASSERT_EQ(gDict.cacheCount, 2);
	EXPECT_EQ(gDict.cacheTable[1].firstPage, 5);

	// Blocks at 5 and 20: page 3 takes over the block at 5.
	EmptyCache();
	ReadPage(5, &page);
	ReadPage(20, &page);
	ReadPage(3, &page);
	ASSERT_EQ(gDict.cacheCount, 2);
	EXPECT_EQ(gDict.cacheTable[0].firstPage, 3);
	EXPECT_EQ(gDict.cacheTable[1].firstPage, 20);

	// A block at 4: page 1 gets a block of its own, page 4 is still the block at 4's,
	// and so is page 5, found in it before the block at 1 came.
	EmptyCache();
	ReadPage(4, &page);
	ReadPage(5, &page);
	ReadPage(1, &page);
	ASSERT_EQ(gDict.cacheCount, 2);
	EXPECT_EQ(gDict.cacheTable[0].firstPage, 1);
	ReadPage(4, &page);
	EXPECT_EQ(gDict.cacheBlockFirst, 4);
	ReadPage(5, &page);
	EXPECT_EQ(gDict.cacheBlockFirst, 4);
	ASSERT_EQ(gDict.cacheCount, 2);
	EXPECT_EQ(gDict.cacheTable[1].useCount, 4);

	// A written page is right in both blocks that hold it.
	RawPage changed = {};
	ReadPage(4, &changed);
	changed.stream[0] = 'z';
	WritePage(4, changed);
	for (int i = 0; i < 2; i++) {
		const CacheEntry& entry = gDict.cacheTable[i];
		EXPECT_EQ(entry.buffer[(4 - entry.firstPage) * kSectorSize + 2], 'z');
	}
	WritePage(4, page);

	// Memory short: the first of the two least used blocks is recycled.
	EmptyCache();
	for (int p : {0, 0, 0, 0, 0, 8, 8, 16, 16})
		ReadPage(p, &page);
	gDict.memoryOk = false;
	ReadPage(24, &page);
	ASSERT_EQ(gDict.cacheCount, 3);
	EXPECT_EQ(gDict.cacheTable[0].firstPage, 0);
	EXPECT_EQ(gDict.cacheTable[1].firstPage, 16);
	EXPECT_EQ(gDict.cacheTable[2].firstPage, 24);
}

// A page kept decoded whose block was taken over is read again when memory
// is short; the block recycled for it takes every kept page with it, the
// page's own too, and the lookup decodes it afresh.
TEST_F(StoreTest, KeptPagesGoWhenMemoryIsShort)
{
	Open(Build("kept.lxqd", NumberedWords(9000)));
	std::vector<std::string> keyOfPage(size_t(DictLastPage()) + 1);
	for (int16 e = 0; e <= DictLastEntry(); e++)
		keyOfPage[size_t(DictEntryPage(e))] = DictEntryKey(e);
	ASSERT_GT(keyOfPage.size(), 10u);
	auto lookUp = [&](int page) {
		int32 pos;
		EXPECT_TRUE(DictLookup(keyOfPage[size_t(page)].c_str(), pos)) << page;
		EXPECT_EQ(DictCurrentPage(), page);
		EXPECT_EQ(pos, 1);
	};
	EmptyCache();
	lookUp(8);
	lookUp(10);
	lookUp(6); // takes the block at 8 over: page 10 is kept, not cached
	ASSERT_EQ(gDict.cacheCount, 1);
	ASSERT_GT(gDict.kept[10].length, 0);
	gDict.memoryOk = false;
	lookUp(10);
	EXPECT_TRUE(gDict.kept.empty());
	EXPECT_EQ(gDict.cacheTable[gDict.cacheCount - 1].firstPage, 10);
	lookUp(6);
	lookUp(10);
}

TEST_F(StoreTest, AddingWordsAlertsAndLimits)
{
	// Words of exactly the longest length are built and added whole.
	const std::string longest(50, 'd');
	std::string path = Build("add.lxqd", {"apple", "cat", longest});
	Open(path);
	int32 pos;
	EXPECT_TRUE(DictLookup(longest.c_str(), pos));
	DictAddWord("cat");
	EXPECT_FALSE(DictPageDirty);
	const size_t alertsBefore = Alerts().size();
	DictAddWord(std::string(50, 'c').c_str());
	EXPECT_EQ(Alerts().size(), alertsBefore);
	EXPECT_TRUE(DictLookup(std::string(50, 'c').c_str(), pos));
	std::string sixty(60, 'b');
	DictAddWord(sixty.c_str());
	EXPECT_EQ(Alerts().back(), sixty + " is too long; shortening it.");
	EXPECT_TRUE(DictLookup(sixty.substr(0, 50).c_str(), pos));
	DictAddWord("don\xD5t");
	EXPECT_TRUE(DictLookup("don't", pos));
	DictAddWord("a\xA0" "b");
	// The alert shows the word in UTF-8 (Mac Roman 0xA0 is the dagger).
	EXPECT_EQ(Alerts().back(), "A\xE2\x80\xA0" "b cannot be added to the dictionary. Use Skip.");
	EXPECT_FALSE(DictLookup("a\xA0" "b", pos));
	DictAddWord("Aaron");
	DictClose();
	EXPECT_EQ(Verify(path), "ok");
	Open(path);
	EXPECT_EQ(WalkAll(),
		(std::vector<std::string>{"Aaron", "apple", sixty.substr(0, 50), "cat", std::string(50, 'c'), longest, "don't"}));
}

TEST_F(StoreTest, AddingSplitsPagesAndGrowsTheFile)
{
	std::string path = Build("grow.lxqd", NumberedWords(300, "m"));
	int64 before = FileSize(path);
	Open(path);
	int16 pagesBefore = DictLastPage();
	std::vector<std::string> added = NumberedWords(3000, "k");
	for (const std::string& word : added)
		DictAddWord(word.c_str());
	for (int i = 0; i < 3000; i += 7) {
		std::string word = "m" + std::to_string(i) + "x";
		DictAddWord(word.c_str());
	}
	DictSave();
	EXPECT_GT(DictLastPage(), pagesBefore);
	for (const std::string& word : added) {
		int32 pos;
		ASSERT_TRUE(DictLookup(word.c_str(), pos)) << word;
	}
	DictClose();
	EXPECT_GT(FileSize(path), before);
	EXPECT_EQ(Verify(path), "ok");
	Open(path);
	EXPECT_EQ(WalkAll().size(), size_t(300 + 3000 + 429));
}

TEST_F(StoreTest, DeletingFirstWordsAndEmptyingPages)
{
	std::vector<std::string> words = NumberedWords(2000);
	std::string path = Build("delete.lxqd", words);
	Open(path);
	int16 pagesBefore = DictLastPage();
	// Delete every word of the second page and the first words of others.
	std::string secondKey = DictEntryKey(1);
	std::string thirdKey = DictEntryKey(2);
	std::vector<std::string> firstWords;
	for (int16 e = 3; e <= DictLastEntry(); e += 2)
		firstWords.push_back(DictEntryKey(e));
	std::vector<std::string> kept;
	for (const std::string& word : words) {
		bool inSecond = word >= secondKey && word < thirdKey;
		bool firstOfPage = std::find(firstWords.begin(), firstWords.end(), word) != firstWords.end();
		if (!inSecond && !firstOfPage) {
			kept.push_back(word);
			continue;
		}
		int32 pos;
		ASSERT_TRUE(DictLookup(word.c_str(), pos)) << word;
		DictDeleteWord(word.c_str(), pos);
	}
	DictClose();
	EXPECT_EQ(Verify(path), "ok");
	Open(path);
	EXPECT_EQ(DictLastPage(), pagesBefore - 1);
	EXPECT_EQ(WalkAll(), kept);
}

TEST_F(StoreTest, LockedDictionaryRefusesChanges)
{
	std::string path = Build("locked.lxqd", {"apple", "cat"});
	Open(path, DICT_READ_ONLY);
	EXPECT_TRUE(DictIsLocked());
	DictAddWord("dog");
	EXPECT_EQ(Alerts().back(), "Dictionary is locked, can't add words.");
	int32 pos;
	ASSERT_TRUE(DictLookup("cat", pos));
	DictDeleteWord("cat", pos);
	EXPECT_EQ(Alerts().back(), "Dictionary is locked, can't add words.");
	EXPECT_TRUE(DictLookup("cat", pos));
}

TEST_F(StoreTest, SaveAfterAFinishedRunWritesNothingButCloseDoes)
{
	std::string path = Build("run.lxqd", {"apple", "cat"});
	Open(path);
	SetDictRunFinishedOnce([] { return true; });
	DictAddWord("dog");
	DictSave();
	{
		std::vector<std::string> alerts;
		DictFileFigures figures;
		std::string message;
		ASSERT_TRUE(VerifyDictionaryFile(path.c_str(), &figures, &message)) << message;
		EXPECT_EQ(figures.words, 2);
	}
	DictClose();
	Open(path);
	int32 pos;
	EXPECT_TRUE(DictLookup("dog", pos));
}

TEST_F(StoreTest, FatalProblemsFromFailedAllocations)
{
	std::string path = Build("memory.lxqd", {"apple", "cat"});
	struct Case {
		int32 nth;
		const char* alert;
	} cases[] = {
		{1, "Out of memory or other problem:  0x70d"}, // the page text (1805)
		{2, "Out of memory or other problem:  0x709"}, // the block table (1801)
	};
	for (const Case& c : cases) {
		SetAllocationFailure(c.nth);
		EXPECT_THROW(DictOpenFile(path.c_str(), DICT_READ_WRITE, nullptr), DictAbandoned);
		SetAllocationFailure(0);
		EXPECT_EQ(Alerts().back(), c.alert);
		EXPECT_FALSE(DictIsOpen());
	}
	// No block to recycle: memory short and nothing cached (1100).
	Open(path);
	EmptyCache();
	gDict.memoryOk = false;
	SetAllocationFailure(1, -1);
	RawPage page;
	EXPECT_THROW(ReadPage(0, &page), DictAbandoned);
	SetAllocationFailure(0);
	EXPECT_EQ(Alerts().back(), "Out of memory or other problem:  0x44c");
}

TEST_F(StoreTest, DamagedFilesEndInMessagesNotCrashes)
{
	std::string path = Build("damaged.lxqd", NumberedWords(2000));
	auto patch = [&](off_t offset, std::vector<uint8> bytes) {
		std::string copy = PathOf("copy.lxqd");
		std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
		int fd = open(copy.c_str(), O_RDWR);
		EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), offset), ssize_t(bytes.size()));
		close(fd);
		return copy;
	};
	Open(path);
	int32 indexAt = int32(PageOffset(DictLastPage() + 1));
	DictClose();
	// A page code above lastPage, a wrong keyAreaEnd, a lastPage beyond the file.
	EXPECT_EQ(DictOpenFile(patch(indexAt + 11, {0x7F, 0x7F}).c_str(), DICT_READ_ONLY, nullptr), DICT_OPEN_INVALID);
	EXPECT_EQ(DictOpenFile(patch(indexAt + 8, {0x00, 0x05}).c_str(), DICT_READ_ONLY, nullptr), DICT_OPEN_INVALID);
	EXPECT_THROW(DictOpenFile(patch(0, {0x70, 0x00}).c_str(), DICT_READ_ONLY, nullptr), DictAbandoned);
	EXPECT_EQ(Alerts().back(), "Problem initializing dictionary. errno =  0x0");
	// pageUsed above 510 in page 0 reads within the page.
	ASSERT_EQ(DictOpenFile(patch(512, {0xFF, 0xFF}).c_str(), DICT_READ_ONLY, nullptr), DICT_OPEN_OK);
	int32 pos;
	DictLookup("w00000", pos);
	EXPECT_LE(DictWordsInPage, 510);
}

} // namespace
