#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "kit/storage/SafeFileWriter.h"

namespace {

class SafeFileWriterTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/kit-safe-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		fFolder = pattern;
	}
	void TearDown() override { std::filesystem::remove_all(fFolder); }

	std::string PathOf(const char* leaf) const { return fFolder + "/" + leaf; }

	static std::string ReadAll(const std::string& path)
	{
		std::ifstream in(path, std::ios::binary);
		std::ostringstream text;
		text << in.rdbuf();
		return text.str();
	}

	static void WriteAll(const std::string& path, const std::string& text)
	{
		std::ofstream(path, std::ios::binary) << text;
	}

	// The names in the folder, so a leftover temporary file shows.
	size_t EntryCount() const
	{
		size_t count = 0;
		for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(fFolder))
			count++;
		return count;
	}

	std::string fFolder;
};

TEST_F(SafeFileWriterTest, ReplacesKeepingModeAndAttributes)
{
	std::string path = PathOf("words");
	WriteAll(path, "old contents");
	ASSERT_EQ(chmod(path.c_str(), 0640), 0);
	bool attributes = setxattr(path.c_str(), "user.BEOS:TYPE", "dict", 4, 0) == 0;

	ASSERT_EQ(ReplaceFileContents(path.c_str(), "new", 3), B_OK);

	EXPECT_EQ(ReadAll(path), "new");
	struct stat st;
	ASSERT_EQ(stat(path.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0640u);
	if (attributes) {
		char value[8] = {};
		EXPECT_EQ(getxattr(path.c_str(), "user.BEOS:TYPE", value, sizeof(value)), 4);
		EXPECT_STREQ(value, "dict");
	}
	EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(SafeFileWriterTest, NewFileAndWritesAtPositions)
{
	std::string path = PathOf("fresh");
	SafeFileWriter writer(path.c_str());
	ASSERT_EQ(writer.InitCheck(), B_OK);
	ASSERT_EQ(writer.Write("hello", 5), B_OK);
	ASSERT_EQ(writer.WriteAt(0, "J", 1), B_OK);
	ASSERT_EQ(writer.Write("!", 1), B_OK);
	EXPECT_FALSE(std::filesystem::exists(path));
	ASSERT_EQ(writer.Commit(), B_OK);
	EXPECT_EQ(ReadAll(path), "Jello!");
	EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(SafeFileWriterTest, UncommittedWriterLeavesTheOldFileAndNoTemporary)
{
	std::string path = PathOf("kept");
	WriteAll(path, "precious");
	{
		SafeFileWriter writer(path.c_str());
		ASSERT_EQ(writer.InitCheck(), B_OK);
		ASSERT_EQ(writer.Write("partial", 7), B_OK);
		EXPECT_EQ(writer.TemporaryPath().rfind(fFolder + "/.kept.", 0), 0u);
	}
	EXPECT_EQ(ReadAll(path), "precious");
	EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(SafeFileWriterTest, ProcessKilledBeforeCommitLeavesTheOldFile)
{
	std::string path = PathOf("killed");
	WriteAll(path, "complete old version");
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		SafeFileWriter writer(path.c_str());
		writer.Write("half", 4);
		_exit(raise(SIGKILL));
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFSIGNALED(status));
	EXPECT_EQ(ReadAll(path), "complete old version");
}

TEST_F(SafeFileWriterTest, LinkIsKeptAndItsTargetReplaced)
{
	std::string target = PathOf("real");
	std::string link = PathOf("link");
	WriteAll(target, "before");
	ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
	ASSERT_EQ(ReplaceFileContents(link.c_str(), "after", 5), B_OK);
	struct stat st;
	ASSERT_EQ(lstat(link.c_str(), &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	EXPECT_EQ(ReadAll(target), "after");
}

TEST_F(SafeFileWriterTest, UnwritableFolderIsAnError)
{
	EXPECT_NE(ReplaceFileContents(PathOf("no/such/folder/file").c_str(), "x", 1), B_OK);
	if (geteuid() == 0)
		return; // root writes anywhere
	ASSERT_EQ(chmod(fFolder.c_str(), 0500), 0);
	EXPECT_EQ(ReplaceFileContents(PathOf("denied").c_str(), "x", 1), B_PERMISSION_DENIED);
	chmod(fFolder.c_str(), 0700);
}

} // namespace
