// Saving a dictionary: nothing reaches the file before a save, a save
// replaces the file whole keeping its mode and type, and a process killed at
// any write leaves a file that opens with every word it reported saved.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dictionary/DictFileImage.h"
#include "dictionary/DictStoreInternal.h"
#include "dictionary/DictVerify.h"
#include "dictionary/DictWriterLock.h"
#include "kit/storage/Node.h"
#include "kit/storage/NodeInfo.h"
#include "kit/storage/StorageDefs.h"
#include "tests/dictionary/DictTestSupport.h"

namespace {

std::string Contents(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Verify(const std::string& path)
{
	DictFileFigures figures;
	std::string message;
	return VerifyDictionaryFile(path.c_str(), &figures, &message) ? "ok" : message;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
	std::vector<std::string> names;
	DIR* dir = opendir(folder.c_str());
	if (dir == nullptr)
		return names;
	while (dirent* entry = readdir(dir)) {
		if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
			names.push_back(entry->d_name);
	}
	closedir(dir);
	std::sort(names.begin(), names.end());
	return names;
}

std::string FileType(const std::string& path)
{
	BNode node(path.c_str());
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH] = "";
	info.GetType(type);
	return type;
}

// Words spread over the whole dictionary, so that adding them splits pages
// everywhere and the splits move pages.
std::vector<std::string> SpreadWords(int count)
{
	std::vector<std::string> words;
	for (int i = 0; i < count; i++) {
		char buffer[32];
		snprintf(buffer, sizeof(buffer), "w%05dq%d", (i * 7919) % 3000, i);
		words.push_back(buffer);
	}
	return words;
}

class SaveTest : public DictTest {};

TEST_F(SaveTest, NothingReachesTheFileBeforeASaveWhichReplacesItWhole)
{
	std::string path = Build("save.lxqd", NumberedWords(3000));
	ASSERT_EQ(chmod(path.c_str(), 0640), 0);
	std::string before = Contents(path);
	struct stat old;
	ASSERT_EQ(stat(path.c_str(), &old), 0);

	ASSERT_EQ(DictOpenFile(path.c_str(), DICT_READ_WRITE, nullptr), DICT_OPEN_OK);
	int16 pagesBefore = DictLastPage();
	std::vector<std::string> added = SpreadWords(1500);
	for (const std::string& word : added)
		DictAddWord(word.c_str());
	int32 pos;
	DictLookup("a", pos); // writes the last changed page back
	ASSERT_GT(DictLastPage(), pagesBefore + 10) << "the adds should have split pages";
	EXPECT_TRUE(DictHasUnsavedChanges());
	EXPECT_EQ(Contents(path), before) << "a write reached the file before the save";

	DictSave();
	EXPECT_FALSE(DictHasUnsavedChanges());
	struct stat now;
	ASSERT_EQ(stat(path.c_str(), &now), 0);
	EXPECT_NE(now.st_ino, old.st_ino);
	EXPECT_EQ(now.st_mode & 07777, 0640u);
	EXPECT_EQ(FileType(path), kDictionaryFileType);
	EXPECT_EQ(FolderEntries(fFolder.Path()), (std::vector<std::string>{".save.lxqd.lock", "save.lxqd"}));
	EXPECT_EQ(Verify(path), "ok");

	// The store reads the new file after the save: more adds, another save.
	for (const std::string& word : NumberedWords(500, "x"))
		DictAddWord(word.c_str());
	DictClose();
	EXPECT_EQ(Verify(path), "ok");
	ASSERT_EQ(DictOpenFile(path.c_str(), DICT_READ_ONLY, nullptr), DICT_OPEN_OK);
	for (const std::vector<std::string>& list : {NumberedWords(3000), added, NumberedWords(500, "x")}) {
		for (const std::string& word : list)
			ASSERT_TRUE(DictLookup(word.c_str(), pos)) << word;
	}
}

// The child adds the words in chunks, saving after each and reporting the
// chunks saved through `report`; the write hook kills it at step sKillAt.
int32 sKillAt = -1;
// The steps each save took, in the run that counts them: [first, end).
std::vector<std::pair<int32, int32>> sSaveSteps;
constexpr int kChunks = 4;
constexpr size_t kChunkWords = 400;

void KillAtStep(int32 step)
{
	if (step == sKillAt)
		kill(getpid(), SIGKILL);
}

void AddInChunks(const std::string& path, const std::vector<std::string>& words, int report)
{
	if (DictOpenFile(path.c_str(), DICT_READ_WRITE, nullptr) != DICT_OPEN_OK)
		return;
	for (int chunk = 0; chunk < kChunks; chunk++) {
		for (size_t i = 0; i < kChunkWords; i++)
			DictAddWord(words[size_t(chunk) * kChunkWords + i].c_str());
		int32 before = sKillAt;
		DictSave();
		if (report < 0)
			sSaveSteps.push_back({before, sKillAt});
		if (report >= 0 && !DictHasUnsavedChanges()) {
			int saved = chunk + 1;
			if (write(report, &saved, sizeof(saved)) != sizeof(saved))
				_exit(3);
		}
	}
	DictClose();
}

TEST_F(SaveTest, KilledAtAnyWriteTheFileOpensWithEveryWordReportedSaved)
{
	std::vector<std::string> original = NumberedWords(3000);
	std::string pristine = Build("pristine.lxqd", original);
	std::string path = PathOf("killed.lxqd");
	std::vector<std::string> added = SpreadWords(kChunks * int(kChunkWords));

	// A run without a kill counts the steps.
	std::filesystem::copy_file(pristine, path);
	SetDictWriteStepHook([](int32 step) { sKillAt = step + 1; });
	AddInChunks(path, added, -1);
	SetDictWriteStepHook(nullptr);
	int32 steps = sKillAt;
	ASSERT_GT(steps, 100) << "the run should write many times";

	// Every step of every save, and a spread of the steps of the adds.
	std::vector<int32> killPoints;
	for (int32 at = 0; at < steps; at += steps / 25)
		killPoints.push_back(at);
	ASSERT_EQ(sSaveSteps.size(), size_t(kChunks));
	for (const auto& [first, end] : sSaveSteps) {
		for (int32 at = first; at < end; at++)
			killPoints.push_back(at);
	}
	int kills = 0;
	for (int32 at : killPoints) {
		std::filesystem::copy_file(pristine, path, std::filesystem::copy_options::overwrite_existing);
		int pipeEnds[2];
		ASSERT_EQ(pipe(pipeEnds), 0);
		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			close(pipeEnds[0]);
			sKillAt = at;
			SetDictWriteStepHook(KillAtStep);
			AddInChunks(path, added, pipeEnds[1]);
			_exit(0);
		}
		close(pipeEnds[1]);
		int saved = 0;
		int chunk;
		while (read(pipeEnds[0], &chunk, sizeof(chunk)) == sizeof(chunk))
			saved = chunk;
		close(pipeEnds[0]);
		int status = 0;
		ASSERT_EQ(waitpid(child, &status, 0), child);
		ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << at << ": status " << status;
		kills++;

		ASSERT_EQ(Verify(path), "ok") << "killed at step " << at << " of " << steps;
		ASSERT_EQ(DictOpenFile(path.c_str(), DICT_READ_ONLY, nullptr), DICT_OPEN_OK) << "step " << at;
		int32 pos;
		for (const std::string& word : original)
			ASSERT_TRUE(DictLookup(word.c_str(), pos)) << word << " lost at step " << at;
		for (size_t i = 0; i < size_t(saved) * kChunkWords; i++)
			ASSERT_TRUE(DictLookup(added[i].c_str(), pos)) << added[i] << " lost at step " << at;
		DictClose();
	}
	EXPECT_GT(kills, 40);
}

} // namespace

namespace {

class WriterTest : public DictTest {
protected:
	void TearDown() override
	{
		gDict.writerWait = 2000000;
		DictTest::TearDown();
	}
};

TEST_F(WriterTest, AnotherWriterMakesTheOpenReadOnlyAndReadersNeverWait)
{
	std::string path = Build("held.lxqd", {"apple", "cat"});
	std::string before = Contents(path);
	DictWriterLock other;
	ASSERT_EQ(other.Acquire(path.c_str(), 0), DictWriterLock::LOCK_TAKEN);

	gDict.writerWait = 50000;
	ASSERT_EQ(DictOpenFile(path.c_str(), DICT_READ_WRITE, nullptr), DICT_OPEN_OK);
	int32 pid = 0;
	EXPECT_TRUE(DictHeldByAnotherWriter(&pid));
	EXPECT_EQ(pid, int32(getpid()));
	EXPECT_TRUE(DictIsLocked());
	DictAddWord("dog");
	EXPECT_EQ(Alerts(), std::vector<std::string>{"Dictionary is locked, can't add words."});
	DictClose();
	EXPECT_EQ(Contents(path), before);

	// The program says so when it opens the dictionary.
	DictOpen(1, path.c_str());
	ASSERT_TRUE(DictIsOpen());
	EXPECT_EQ(Alerts().back(), path + " is being changed by another program (pid " + std::to_string(getpid())
		+ "). It is open read-only: words cannot be added or deleted until that program closes it.");
	DictClose();

	// A reader does not wait for the writer, however long writers wait.
	gDict.writerWait = bigtime_t(3600) * 1000000;
	ASSERT_EQ(DictOpenFile(path.c_str(), DICT_READ_ONLY, nullptr), DICT_OPEN_OK);
	EXPECT_FALSE(DictHeldByAnotherWriter(nullptr));
	DictClose();

	// Once the other writer is gone, the next one takes over, and removes
	// what a killed save left behind.
	other.Release();
	std::string leftover = PathOf(".held.lxqd.Xy12ab");
	std::ofstream(leftover) << "a killed save";
	ASSERT_EQ(DictOpenFile(path.c_str(), DICT_READ_WRITE, nullptr), DICT_OPEN_OK);
	EXPECT_FALSE(DictHeldByAnotherWriter(nullptr));
	EXPECT_FALSE(std::filesystem::exists(leftover));
	DictAddWord("dog");
	DictClose();
	ASSERT_EQ(DictOpenFile(path.c_str(), DICT_READ_ONLY, nullptr), DICT_OPEN_OK);
	int32 pos;
	EXPECT_TRUE(DictLookup("dog", pos));
}

TEST_F(WriterTest, ASaveRefusesAFileChangedByAnotherProgram)
{
	struct Case {
		const char* what;
		void (*change)(const std::string& path, const std::string& other);
	} cases[] = {
		{"replaced", [](const std::string& path, const std::string& other) {
			 std::string copy = path + ".new";
			 std::filesystem::copy_file(other, copy);
			 std::filesystem::rename(copy, path);
		 }},
		{"written in place", [](const std::string& path, const std::string&) {
			 std::ofstream(path, std::ios::binary | std::ios::app) << "more";
		 }},
	};
	std::string other = Build("other.lxqd", {"other", "words"});
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		std::string path = Build("changed.lxqd", {"apple", "cat"});
		ASSERT_EQ(DictOpenFile(path.c_str(), DICT_READ_WRITE, nullptr), DICT_OPEN_OK);
		DictAddWord("dog");
		c.change(path, other);
		std::string changed = Contents(path);
		size_t alerts = Alerts().size();
		DictSave();
		ASSERT_EQ(Alerts().size(), alerts + 1);
		EXPECT_EQ(Alerts().back(), path + " was changed by another program since it was opened. Not saved, so as "
			"to keep that program's changes.");
		EXPECT_TRUE(DictHasUnsavedChanges());
		EXPECT_TRUE(DictIsLocked());
		DictClose();
		EXPECT_EQ(Alerts().size(), alerts + 1);
		EXPECT_EQ(Contents(path), changed);
	}
}

} // namespace
