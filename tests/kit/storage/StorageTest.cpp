#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "kit/storage/Directory.h"
#include "kit/storage/Entry.h"
#include "kit/storage/EntryRef.h"
#include "kit/storage/File.h"
#include "kit/storage/FindDirectory.h"
#include "kit/storage/FsIndex.h"
#include "kit/storage/Node.h"
#include "kit/storage/NodeInfo.h"
#include "kit/storage/Path.h"

namespace {

const char kDictionaryType[] = "application/x-vnd.Pellory-DICT";

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
	ScopedEnv(const char* name, const char* value) : fName(name)
	{
		const char* old = getenv(name);
		fHadValue = old != nullptr;
		if (fHadValue)
			fOld = old;
		setenv(name, value, 1);
	}
	~ScopedEnv()
	{
		if (fHadValue)
			setenv(fName.c_str(), fOld.c_str(), 1);
		else
			unsetenv(fName.c_str());
	}

private:
	std::string fName;
	std::string fOld;
	bool fHadValue;
};

class StorageTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/kit-storage-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		fFolder = pattern;
	}
	void TearDown() override { std::filesystem::remove_all(fFolder); }

	std::string PathFor(const std::string& name) const { return fFolder + "/" + name; }
	std::string MakeFile(const std::string& name, const std::string& content = "")
	{
		std::string path = PathFor(name);
		std::ofstream(path) << content;
		return path;
	}
	static std::string RawXattr(const std::string& path, const char* name)
	{
		char buffer[512];
		ssize_t size = getxattr(path.c_str(), name, buffer, sizeof(buffer));
		return size < 0 ? std::string("<none>") : std::string(buffer, size_t(size));
	}

	std::string fFolder;
};

TEST_F(StorageTest, AttributesKeepTheirTypes)
{
	std::string path = MakeFile("typed");
	BNode node(path.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);

	int32 one = 1;
	struct Case {
		const char* name;
		type_code type;
		std::string data;
	};
	const std::vector<Case> cases = {
		{"TextportServer", B_INT32_TYPE, std::string(reinterpret_cast<const char*>(&one), 4)},
		{"Menu String 0", B_STRING_TYPE, std::string("Check Spelling", 15)},
		{"empty", B_RAW_TYPE, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(node.WriteAttr(c.name, c.type, 0, c.data.data(), c.data.size()), ssize_t(c.data.size()));
		attr_info info;
		ASSERT_EQ(node.GetAttrInfo(c.name, &info), B_OK);
		EXPECT_EQ(info.type, c.type);
		EXPECT_EQ(info.size, off_t(c.data.size()));
		char buffer[64] = {};
		EXPECT_EQ(node.ReadAttr(c.name, c.type, 0, buffer, sizeof(buffer)), ssize_t(c.data.size()));
		EXPECT_EQ(std::string(buffer, c.data.size()), c.data);
		// On disk: the big-endian type code, then the data.
		std::string raw = RawXattr(path, (std::string("user.") + c.name).c_str());
		ASSERT_EQ(raw.size(), 4 + c.data.size());
		EXPECT_EQ(uint32(uint8(raw[0])) << 24 | uint32(uint8(raw[1])) << 16 | uint32(uint8(raw[2])) << 8
				| uint32(uint8(raw[3])),
			c.type);
	}

	// Offsets: a partial read, a read past the end, a write into the middle.
	char part[4] = {};
	EXPECT_EQ(node.ReadAttr("Menu String 0", B_STRING_TYPE, 6, part, 3), 3);
	EXPECT_EQ(std::string(part, 3), "Spe");
	EXPECT_EQ(node.ReadAttr("Menu String 0", B_STRING_TYPE, 100, part, 3), 0);
	EXPECT_EQ(node.WriteAttr("Menu String 0", B_STRING_TYPE, 6, "Q", 1), 1);
	char whole[32] = {};
	EXPECT_EQ(node.ReadAttr("Menu String 0", B_STRING_TYPE, 0, whole, sizeof(whole)), 15);
	EXPECT_STREQ(whole, "Check Qpelling");

	// The listing holds our attributes only, without the prefix.
	setxattr(path.c_str(), "user.xdg.origin.url", "x", 1, 0);
	std::set<std::string> names;
	char name[B_ATTR_NAME_LENGTH];
	while (node.GetNextAttrName(name) == B_OK)
		names.insert(name);
	EXPECT_EQ(names, (std::set<std::string>{"TextportServer", "Menu String 0", "empty"}));
	EXPECT_EQ(node.RewindAttrs(), B_OK);
	EXPECT_EQ(node.GetNextAttrName(name), B_OK);

	EXPECT_EQ(node.RemoveAttr("empty"), B_OK);
	EXPECT_EQ(node.ReadAttr("empty", B_RAW_TYPE, 0, whole, sizeof(whole)), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(node.RemoveAttr("empty"), B_ENTRY_NOT_FOUND);
	attr_info info;
	EXPECT_EQ(node.GetAttrInfo("missing", &info), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(node.WriteAttr("", B_RAW_TYPE, 0, "x", 1), B_BAD_VALUE);
}

TEST_F(StorageTest, FileTypeIsMirroredAndGuessedFromTheName)
{
	std::string path = MakeFile("english.lxqd");
	BNode node(path.c_str());
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH];

	// No attribute: the extension table answers.
	ASSERT_EQ(info.GetType(type), B_OK);
	EXPECT_STREQ(type, kDictionaryType);

	ASSERT_EQ(info.SetType("text/x-test"), B_OK);
	EXPECT_EQ(RawXattr(path, "user.mime_type"), "text/x-test");
	char raw[64] = {};
	EXPECT_EQ(node.ReadAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, raw, sizeof(raw)), 12);
	EXPECT_STREQ(raw, "text/x-test");
	attr_info attr;
	ASSERT_EQ(node.GetAttrInfo("BEOS:TYPE", &attr), B_OK);
	EXPECT_EQ(attr.type, B_MIME_STRING_TYPE);
	ASSERT_EQ(info.GetType(type), B_OK);
	EXPECT_STREQ(type, "text/x-test");

	EXPECT_EQ(node.RemoveAttr("BEOS:TYPE"), B_OK);
	EXPECT_EQ(RawXattr(path, "user.mime_type"), "<none>");
	EXPECT_EQ(RawXattr(path, "user.BEOS:TYPE"), "<none>");
	ASSERT_EQ(info.GetType(type), B_OK);
	EXPECT_STREQ(type, kDictionaryType);

	// A type the desktop gave the file is used before the name.
	std::string desktopTyped = MakeFile("notes.lxqd");
	setxattr(desktopTyped.c_str(), "user.mime_type", "text/plain", 10, 0);
	BNode desktopNode(desktopTyped.c_str());
	ASSERT_EQ(BNodeInfo(&desktopNode).GetType(type), B_OK);
	EXPECT_STREQ(type, "text/plain");

	const std::vector<std::pair<const char*, const char*>> names = {
		{"a/b/Words.LXQD", kDictionaryType},
		{"readme.txt", "text/plain"},
		{"index.html", "text/html"},
		{"archive.tar.gz", "application/gzip"},
	};
	for (const auto& [name, expected] : names) {
		ASSERT_EQ(sniff_type_from_name(name, type, sizeof(type)), B_OK) << name;
		EXPECT_STREQ(type, expected);
	}
	for (const char* name : {"noextension", ".hidden", "file.", "file.unknownext"})
		EXPECT_EQ(sniff_type_from_name(name, type, sizeof(type)), B_ENTRY_NOT_FOUND) << name;
	EXPECT_EQ(sniff_type_from_name("x.txt", type, 5), B_NAME_TOO_LONG);
}

TEST_F(StorageTest, FileSystemWithoutAttributesIsUnsupported)
{
	BNode node("/proc/version");
	ASSERT_EQ(node.InitCheck(), B_OK);
	char buffer[16];
	EXPECT_EQ(node.ReadAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, buffer, sizeof(buffer)), B_UNSUPPORTED);
	BNode own("/proc/self/comm"); // writable by its owner, unlike /proc/version
	EXPECT_EQ(own.WriteAttr("x", B_INT32_TYPE, 0, "abcd", 4), B_UNSUPPORTED);
	char type[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(BNodeInfo(&node).GetType(type), B_ENTRY_NOT_FOUND);
}

TEST_F(StorageTest, AttributeWriteOnReadOnlyFileIsDenied)
{
	if (geteuid() == 0)
		GTEST_SKIP() << "root is never denied";
	std::string path = MakeFile("locked");
	chmod(path.c_str(), 0444);
	BNode node(path.c_str());
	EXPECT_EQ(node.WriteAttr("x", B_INT32_TYPE, 0, "abcd", 4), B_PERMISSION_DENIED);
}

TEST_F(StorageTest, DirectoryOrderIsTheStreamOrder)
{
	for (const char* name : {"zeta", "alpha", "Mid dle", "42", "b.lxqd", "a-very-long-name-to-vary-hashes"})
		MakeFile(name);
	mkdir(PathFor("folder").c_str(), 0755);
	symlink("alpha", PathFor("link").c_str());

	std::vector<std::string> expected;
	DIR* stream = opendir(fFolder.c_str());
	ASSERT_NE(stream, nullptr);
	while (struct dirent* item = readdir(stream)) {
		if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0)
			expected.push_back(item->d_name);
	}
	closedir(stream);

	BDirectory folder(fFolder.c_str());
	ASSERT_EQ(folder.InitCheck(), B_OK);
	EXPECT_EQ(folder.CountEntries(), int32(expected.size()));
	std::vector<std::string> byEntry;
	BEntry entry;
	while (folder.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		ASSERT_EQ(entry.GetName(name), B_OK);
		byEntry.push_back(name);
		if (strcmp(name, "link") == 0) {
			EXPECT_TRUE(entry.IsSymLink()); // links are not followed
		}
	}
	EXPECT_EQ(byEntry, expected);

	ASSERT_EQ(folder.Rewind(), B_OK);
	std::vector<std::string> byRef;
	entry_ref ref;
	status_t status;
	while ((status = folder.GetNextRef(&ref)) == B_OK) {
		byRef.push_back(ref.name);
		EXPECT_EQ(ref.Path(), PathFor(ref.name));
	}
	EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
	EXPECT_EQ(byRef, expected);

	EXPECT_TRUE(folder.Contains("folder", B_DIRECTORY_NODE));
	EXPECT_FALSE(folder.Contains("folder", B_FILE_NODE));
	EXPECT_TRUE(folder.Contains("link", B_SYMLINK_NODE));
	EXPECT_FALSE(folder.Contains("absent"));
	EXPECT_EQ(folder.FindEntry("absent", &entry), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(folder.FindEntry("link", &entry, true), B_OK);
	EXPECT_STREQ(entry.PathName(), PathFor("alpha").c_str());

	BFile created;
	EXPECT_EQ(folder.CreateFile("new", &created), B_OK);
	EXPECT_EQ(folder.CreateFile("new", nullptr, true), B_FILE_EXISTS);
	EXPECT_EQ(folder.CreateDirectory("sub", nullptr), B_OK);
	EXPECT_EQ(create_directory(PathFor("x/y/z").c_str(), 0755), B_OK);
	EXPECT_TRUE(BEntry(PathFor("x/y/z").c_str()).IsDirectory());
	EXPECT_EQ(BDirectory(PathFor("alpha").c_str()).InitCheck(), B_NOT_A_DIRECTORY);
}

TEST_F(StorageTest, PathsAndEntries)
{
	BPath path("/a/b/../c//", "d/./e");
	EXPECT_STREQ(path.Path(), "/a/c/d/e");
	EXPECT_STREQ(path.Leaf(), "e");
	BPath parent;
	ASSERT_EQ(path.GetParent(&parent), B_OK);
	EXPECT_STREQ(parent.Path(), "/a/c/d");
	EXPECT_EQ(parent.Append("f"), B_OK);
	EXPECT_STREQ(parent.Path(), "/a/c/d/f");
	EXPECT_EQ(BPath("/a", "/b").InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BPath("/").GetParent(&parent), B_ENTRY_NOT_FOUND);

	std::string file = MakeFile("file", "12345");
	BEntry missing(PathFor("missing").c_str());
	EXPECT_EQ(missing.InitCheck(), B_OK);
	EXPECT_FALSE(missing.Exists());
	EXPECT_EQ(BEntry(PathFor("no/such").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);

	symlink("file", PathFor("link").c_str());
	symlink("nowhere", PathFor("dangling").c_str());
	BEntry link(PathFor("link").c_str(), true);
	EXPECT_STREQ(link.PathName(), file.c_str());
	EXPECT_EQ(BEntry(PathFor("dangling").c_str(), true).InitCheck(), B_ENTRY_NOT_FOUND);

	BEntry entry(file.c_str());
	off_t size = 0;
	EXPECT_EQ(entry.GetSize(&size), B_OK);
	EXPECT_EQ(size, 5);
	entry_ref ref;
	ASSERT_EQ(entry.GetRef(&ref), B_OK);
	EXPECT_STREQ(ref.name, "file");
	EXPECT_EQ(BPath(&ref), BPath(file.c_str()));
	// A name taken from the ref itself (its own name, or the leaf of its own
	// path) must survive the ref letting go of its old storage.
	entry_ref renamed = ref;
	ASSERT_EQ(renamed.set_name(renamed.name), B_OK);
	EXPECT_STREQ(renamed.name, "file");
	ASSERT_EQ(renamed.set_name(renamed.Path().c_str() + renamed.Path().rfind('/') + 1), B_OK);
	EXPECT_STREQ(renamed.name, "file");
	EXPECT_EQ(renamed.Path(), file);

	MakeFile("other");
	EXPECT_EQ(entry.Rename("other"), B_FILE_EXISTS);
	EXPECT_EQ(entry.Rename("renamed"), B_OK);
	EXPECT_STREQ(entry.PathName(), PathFor("renamed").c_str());
	EXPECT_EQ(entry.Rename("other", true), B_OK);
	EXPECT_EQ(entry.Remove(), B_OK);
	EXPECT_FALSE(entry.Exists());
}

TEST_F(StorageTest, FileOpenModes)
{
	std::string path = PathFor("data");
	EXPECT_EQ(BFile(path.c_str(), B_READ_ONLY).InitCheck(), B_ENTRY_NOT_FOUND);
	{
		BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE);
		ASSERT_EQ(file.InitCheck(), B_OK);
		EXPECT_TRUE(file.IsWritable());
		EXPECT_FALSE(file.IsReadable());
		EXPECT_EQ(file.Write("hello world", 11), 11);
		EXPECT_GE(file.FileDescriptor(), 0);
	}
	EXPECT_EQ(BFile(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS).InitCheck(), B_FILE_EXISTS);
	{
		BFile file(path.c_str(), B_READ_WRITE | B_OPEN_AT_END);
		ASSERT_EQ(file.InitCheck(), B_OK);
		EXPECT_EQ(file.Position(), 11);
		char buffer[8] = {};
		EXPECT_EQ(file.ReadAt(6, buffer, 5), 5);
		EXPECT_STREQ(buffer, "world");
		EXPECT_EQ(file.WriteAt(0, "J", 1), 1);
		EXPECT_EQ(file.Seek(-5, SEEK_END), 6);
		EXPECT_EQ(file.Read(buffer, 2), 2);
		EXPECT_EQ(file.SetSize(4), B_OK);
		off_t size = 0;
		EXPECT_EQ(file.GetSize(&size), B_OK);
		EXPECT_EQ(size, 4);
	}
	{
		// B_ERASE_FILE without write access leaves the file alone.
		BFile file(path.c_str(), B_READ_ONLY | B_ERASE_FILE);
		off_t size = 0;
		EXPECT_EQ(file.GetSize(&size), B_OK);
		EXPECT_EQ(size, 4);
		EXPECT_EQ(file.Write("x", 1), B_FILE_ERROR);
	}
	{
		BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
		ASSERT_EQ(file.InitCheck(), B_OK);
		off_t size = -1;
		EXPECT_EQ(file.GetSize(&size), B_OK);
		EXPECT_EQ(size, 0);
	}
	EXPECT_EQ(BFile(fFolder.c_str(), B_READ_ONLY).InitCheck(), B_IS_A_DIRECTORY);
	EXPECT_EQ(BFile(path.c_str(), 3).InitCheck(), B_BAD_VALUE);

	if (geteuid() != 0) {
		chmod(path.c_str(), 0444);
		EXPECT_EQ(BFile(path.c_str(), B_READ_WRITE).InitCheck(), B_PERMISSION_DENIED);
		EXPECT_EQ(BFile(path.c_str(), B_READ_ONLY).InitCheck(), B_OK);
	}
}

TEST_F(StorageTest, FindDirectoryFollowsXdgAndCreates)
{
	ScopedEnv home("HOME", fFolder.c_str());
	std::string config = PathFor("config/nested");
	{
		ScopedEnv xdg("XDG_CONFIG_HOME", config.c_str());
		BPath path;
		ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
		EXPECT_STREQ(path.Path(), config.c_str());
		EXPECT_FALSE(BEntry(config.c_str()).Exists());
		ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
		struct stat st;
		ASSERT_EQ(stat(config.c_str(), &st), 0);
		EXPECT_TRUE(S_ISDIR(st.st_mode));
		EXPECT_EQ(st.st_mode & 0777, 0700u);

		char buffer[B_PATH_NAME_LENGTH];
		ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, 0, false, buffer, sizeof(buffer)), B_OK);
		EXPECT_STREQ(buffer, config.c_str());
		EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, 0, false, buffer, 4), B_NAME_TOO_LONG);
	}
	{
		ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
		BPath path;
		ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
		EXPECT_EQ(std::string(path.Path()), PathFor(".config"));
	}
	{
		ScopedEnv data("XDG_DATA_HOME", PathFor("data").c_str());
		BPath path;
		ASSERT_EQ(find_directory(B_USER_DATA_DIRECTORY, &path), B_OK);
		EXPECT_EQ(std::string(path.Path()), PathFor("data"));
	}
	{
		// A common folder that cannot be made reports why.
		std::string blocked = MakeFile("blocked");
		ScopedEnv common("KIT_COMMON_SETTINGS_DIR", (blocked + "/settings").c_str());
		BPath path;
		EXPECT_EQ(find_directory(B_COMMON_SETTINGS_DIRECTORY, &path, true), B_NOT_A_DIRECTORY);
	}
}

TEST_F(StorageTest, VolumeIndicesAndQueries)
{
	ScopedEnv data("XDG_DATA_HOME", PathFor("data").c_str());
	std::string file = MakeFile("server");
	dev_t device = dev_for_path(file.c_str());
	ASSERT_GE(int64(device), 0);
	EXPECT_LT(int64(dev_for_path(PathFor("absent").c_str())), 0);

	index_info info;
	EXPECT_EQ(fs_stat_index(device, "TextportServer", &info), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(fs_create_index(device, "TextportServer", B_INT32_TYPE, 0), B_OK);
	EXPECT_EQ(fs_create_index(device, "TextportServer", B_INT32_TYPE, 0), B_FILE_EXISTS);
	ASSERT_EQ(fs_stat_index(device, "TextportServer", &info), B_OK);
	EXPECT_EQ(info.type, B_INT32_TYPE);
	EXPECT_EQ(fs_stat_index(device + 1, "TextportServer", &info), B_ENTRY_NOT_FOUND);
	// Only folders named by a device number count as a device's indices.
	for (const char* stray : {"99999999999999999999", "12x"})
		ASSERT_EQ(mkdir(PathFor(std::string("data/lexiquette-kit/indices/") + stray).c_str(), 0700), 0) << stray;
	EXPECT_EQ(fs_indexed_devices(), std::vector<dev_t>{device});

	// Names are kept as file names safely.
	ASSERT_EQ(fs_create_index(device, "../odd/name", B_STRING_TYPE, 0), B_OK);
	ASSERT_EQ(fs_stat_index(device, "../odd/name", &info), B_OK);
	EXPECT_EQ(info.type, B_STRING_TYPE);
	EXPECT_FALSE(BEntry(PathFor("data/lexiquette-kit/odd").c_str()).Exists());

	BNode node(file.c_str());
	int32 one = 1;
	ASSERT_EQ(node.WriteAttr("TextportServer", B_INT32_TYPE, 0, &one, 4), 4);
	ASSERT_EQ(node.WriteAttr("TextportServer", B_INT32_TYPE, 0, &one, 4), 4);
	std::vector<std::string> found;
	ASSERT_EQ(fs_query_index(device, "TextportServer", &found), B_OK);
	EXPECT_EQ(found, std::vector<std::string>{file});
	ASSERT_EQ(node.RemoveAttr("TextportServer"), B_OK);
	ASSERT_EQ(fs_query_index(device, "TextportServer", &found), B_OK);
	EXPECT_TRUE(found.empty());

	EXPECT_EQ(fs_remove_index(device, "TextportServer"), B_OK);
	EXPECT_EQ(fs_stat_index(device, "TextportServer", &info), B_ENTRY_NOT_FOUND);
}

} // namespace
