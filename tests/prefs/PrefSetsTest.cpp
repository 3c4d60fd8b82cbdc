#include <climits>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "kit/app/Message.h"
#include "prefs/PrefSetFile.h"
#include "tests/prefs/PrefsTestSupport.h"

namespace {

int32 StoredLength(const std::string& bytes)
{
	int32 length = -1;
	if (bytes.size() >= sizeof(length))
		memcpy(&length, bytes.data(), sizeof(length));
	return length;
}

std::string FlattenedSet(const BMessage& message)
{
	std::string flat;
	EXPECT_EQ(message.Flatten(&flat), B_OK);
	int32 length = int32(flat.size());
	return std::string(reinterpret_cast<const char*>(&length), sizeof(length)) + flat;
}

} // namespace

TEST_F(PrefsTest, SavedSetHasLengthThenFlattenedMessageAtItsPath)
{
	PrefSet* set = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "settings", true, &set), B_OK);
	uint8 on = 1;
	ASSERT_EQ(PREFSetData(set, "CheckCaps", &on, 1, B_BOOL_TYPE), B_OK);
	ASSERT_EQ(PREFSaveSet(set), B_OK);

	std::string bytes = ReadWholeFile(SetFile("settings"));
	ASSERT_GE(bytes.size(), 4u);
	ASSERT_EQ(size_t(StoredLength(bytes)), bytes.size() - 4);
	BMessage stored;
	ASSERT_EQ(stored.Unflatten(bytes.data() + 4, bytes.size() - 4), B_OK);
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(stored.FindData("CheckCaps", B_BOOL_TYPE, &data, &size), B_OK);
	EXPECT_EQ(size, 1);
	EXPECT_EQ(*static_cast<const uint8*>(data), 1);
	EXPECT_EQ(PREFDisposeSet(&set), B_OK);
	EXPECT_EQ(set, nullptr);
}

TEST_F(PrefsTest, NewSetIsAnEmptyFileAndSetDataKeepsTheLastItem)
{
	PrefSet* set = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "fresh", true, &set), B_OK);
	EXPECT_TRUE(FileExists(SetFile("fresh")));
	EXPECT_EQ(ReadWholeFile(SetFile("fresh")).size(), 0u);
	EXPECT_EQ(PREFGetData(set, "missing", nullptr, nullptr, nullptr), PREF_NOT_FOUND);

	int32 first = 1, second = 2;
	ASSERT_EQ(PREFSetData(set, "n", &first, sizeof(first), B_INT32_TYPE), B_OK);
	ASSERT_EQ(PREFSetData(set, "n", &second, sizeof(second), B_INT32_TYPE), B_OK);
	const void* data = nullptr;
	ssize_t size = 0;
	type_code type = 0;
	ASSERT_EQ(PREFGetData(set, "n", &data, &size, &type), B_OK);
	EXPECT_EQ(type, B_INT32_TYPE);
	EXPECT_EQ(size, ssize_t(sizeof(int32)));
	EXPECT_EQ(*static_cast<const int32*>(data), 2);
	int32 count = 0;
	ASSERT_EQ(PREFGetMessage(set)->GetInfo("n", &type, &count), B_OK);
	EXPECT_EQ(count, 1);

	// A refused item leaves the one it would have replaced.
	EXPECT_NE(PREFSetData(set, "n", "xy", 2, B_INT32_TYPE), B_OK);
	ASSERT_EQ(PREFGetData(set, "n", &data, &size, &type), B_OK);
	EXPECT_EQ(*static_cast<const int32*>(data), 2);

	EXPECT_EQ(PREFDelete(set, "n"), B_OK);
	EXPECT_EQ(PREFGetData(set, "n", &data, &size, &type), PREF_NOT_FOUND);
	EXPECT_EQ(PREFDisposeSet(&set), B_OK);
}

TEST_F(PrefsTest, TwoLoadsShareOneSetUntilTheLastDispose)
{
	PrefSet* first = nullptr;
	PrefSet* second = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "shared", true, &first), B_OK);
	ASSERT_EQ(PREFLoadSet(fApp, "shared", true, &second), B_OK);
	EXPECT_EQ(first, second);
	uint8 value = 7;
	ASSERT_EQ(PREFSetData(first, "k", &value, 1, B_UINT8_TYPE), B_OK);

	PrefSet* kept = second;
	ASSERT_EQ(PREFDisposeSet(&first), B_OK);
	EXPECT_EQ(PREFGetData(kept, "k", nullptr, nullptr, nullptr), B_OK);
	ASSERT_EQ(PREFDisposeSet(&second), B_OK);
	// The handle is gone now; using it is refused, not followed.
	EXPECT_EQ(PREFGetData(kept, "k", nullptr, nullptr, nullptr), B_BAD_VALUE);
	EXPECT_EQ(PREFSaveSet(kept), B_BAD_VALUE);
	EXPECT_EQ(PREFDisposeSet(&kept), B_BAD_VALUE);
}

TEST_F(PrefsTest, LoadIgnoresATailAfterTheMessageAndSaveReplacesTheWholeFile)
{
	// A file written in place over a longer one keeps the old tail.
	BMessage small;
	small.AddString("small", "s");
	mkdir((fSettings.Path() + "/user").c_str(), 0700);
	mkdir((fSettings.Path() + "/user/_LP_" + kAppName).c_str(), 0700);
	WriteWholeFile(SetFile("shrink"), FlattenedSet(small) + std::string(2000, 'x'));

	PrefSet* set = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "shrink", true, &set), B_OK);
	EXPECT_EQ(PREFGetData(set, "small", nullptr, nullptr, nullptr), B_OK);
	EXPECT_EQ(PREFReloadSet(set), B_OK);
	EXPECT_EQ(PREFGetData(set, "small", nullptr, nullptr, nullptr), B_OK);

	ASSERT_EQ(PREFSaveSet(set), B_OK);
	std::string bytes = ReadWholeFile(SetFile("shrink"));
	EXPECT_EQ(size_t(StoredLength(bytes)), bytes.size() - 4);
	EXPECT_EQ(PREFDisposeSet(&set), B_OK);
}

TEST_F(PrefsTest, NamesThatWouldLeaveTheApplicationFolderAreRefused)
{
	PrefApp* other = nullptr;
	EXPECT_EQ(PREFInit("a/b", &other), B_BAD_VALUE);
	EXPECT_EQ(other, nullptr);
	EXPECT_EQ(PREFInit(nullptr, &other), B_BAD_VALUE);

	const char* refused[] = {"", "/etc/passwd", ".", "..", "../escape", "a/../../b", "a//b", "a/", "a/./b", "a/.."};
	for (const char* name : refused) {
		PrefSet* set = reinterpret_cast<PrefSet*>(1);
		EXPECT_EQ(PREFLoadSet(fApp, name, true, &set), B_BAD_VALUE) << '"' << name << '"';
		EXPECT_EQ(set, nullptr) << name;
	}
	EXPECT_EQ(PREFLoadSet(fApp, nullptr, true, nullptr), B_BAD_VALUE);
	EXPECT_FALSE(FileExists(fSettings.Path() + "/user/_LP_escape"));

	PrefSet* nested = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "sub/dir/set", true, &nested), B_OK);
	EXPECT_TRUE(FileExists(SetFile("sub/dir/set")));
	EXPECT_EQ(PREFDisposeSet(&nested), B_OK);

	// A folder on the way that is a file.
	WriteWholeFile(SetFile("plain"), "x");
	EXPECT_EQ(PREFLoadSet(fApp, "plain/set", true, &nested), B_NOT_A_DIRECTORY);

	std::string longName(1100, 'n');
	EXPECT_EQ(PREFLoadSet(fApp, longName.c_str(), true, &nested), PREF_PATH_TOO_LONG);
}

TEST_F(PrefsTest, DamagedSetFilesGiveStatusCodes)
{
	BMessage message;
	message.AddInt32("n", 5);
	std::string good = FlattenedSet(message);
	int32 huge = 0x7FFFFFF0;
	std::string hugeLength(reinterpret_cast<const char*>(&huge), 4);
	int32 negative = -8;
	std::string negativeLength(reinterpret_cast<const char*>(&negative), 4);
	struct Case {
		const char* what;
		std::string bytes;
		status_t reload; // PREFReloadSet of a set loaded from a good file
	};
	// PREFLoadSet calls every one of them damage: B_BAD_DATA.
	const Case cases[] = {
		{"three bytes", "abc", B_ERROR},
		{"length past the end", hugeLength + "abcd", B_IO_ERROR},
		{"negative length", negativeLength + "abcd", B_IO_ERROR},
		{"cut short", good.substr(0, good.size() - 1), B_IO_ERROR},
		{"bytes that do not unflatten", good.substr(0, 4) + std::string(good.size() - 4, '\x5a'), B_BAD_DATA},
		{"truncated message", good.substr(0, 4) + good.substr(4, 6) + std::string(good.size() - 10, '\0'),
			B_BAD_DATA},
	};
	int index = 0;
	for (const Case& each : cases) {
		std::string name = "damaged" + std::to_string(index++);
		mkdir((fSettings.Path() + "/user").c_str(), 0700);
		mkdir((fSettings.Path() + "/user/_LP_" + kAppName).c_str(), 0700);
		WriteWholeFile(SetFile(name.c_str()), each.bytes);
		PrefSet* set = nullptr;
		EXPECT_EQ(PREFLoadSet(fApp, name.c_str(), true, &set), B_BAD_DATA) << each.what;
		EXPECT_EQ(set, nullptr) << each.what;
		EXPECT_EQ(ReadWholeFile(SetFile(name.c_str())), each.bytes) << each.what;

		WriteWholeFile(SetFile(name.c_str()), good);
		ASSERT_EQ(PREFLoadSet(fApp, name.c_str(), true, &set), B_OK) << each.what;
		WriteWholeFile(SetFile(name.c_str()), each.bytes);
		EXPECT_EQ(PREFReloadSet(set), each.reload) << each.what;
		// A failed reload keeps what the set held.
		EXPECT_EQ(PREFGetData(set, "n", nullptr, nullptr, nullptr), B_OK) << each.what;
		PREFDisposeSet(&set);
	}
}

TEST_F(PrefsTest, RemoveSetDeletesItsFileOnlyWhenNobodyElseUsesIt)
{
	PrefSet* set = nullptr;
	PrefSet* again = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "doomed", true, &set), B_OK);
	ASSERT_EQ(PREFLoadSet(fApp, "doomed", true, &again), B_OK);
	EXPECT_EQ(PREFRemoveSet(set), PREF_IN_USE);
	ASSERT_EQ(PREFDisposeSet(&again), B_OK);
	EXPECT_EQ(PREFRemoveSet(set), B_OK);
	EXPECT_FALSE(FileExists(SetFile("doomed")));
	EXPECT_EQ(PREFSaveSet(set), B_BAD_VALUE);
}

TEST_F(PrefsTest, RemoveAppDeletesItsFoldersAndFreesIt)
{
	PrefApp* second = nullptr;
	ASSERT_EQ(PREFInit(kAppName, &second), B_OK);
	EXPECT_EQ(second, fApp);
	EXPECT_EQ(PREFRemoveApp(fApp), PREF_IN_USE);
	ASSERT_EQ(PREFShutdown(second), B_OK);

	PrefSet* set = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "nested/set", true, &set), B_OK);
	ASSERT_EQ(PREFSaveSet(set), B_OK);
	PrefSet* common = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "shared", false, &common), B_OK);
	EXPECT_TRUE(FileExists(fSettings.Path() + "/common/_LP_" + kAppName + "/(libprefs common)/shared"));

	ASSERT_EQ(PREFRemoveApp(fApp), B_OK);
	EXPECT_FALSE(FileExists(fSettings.Path() + "/user/_LP_" + kAppName));
	EXPECT_FALSE(FileExists(fSettings.Path() + "/common/_LP_" + kAppName));
	EXPECT_EQ(PREFSaveSet(set), PREF_LOCK_FAILED); // no application is left
	EXPECT_EQ(PREFShutdown(fApp), PREF_LOCK_FAILED);
	fApp = nullptr;
}

TEST_F(PrefsTest, VersionNamesTheImplementation)
{
	int32 major = 0, minor = 0;
	EXPECT_STREQ(PREFVersion(&major, &minor), "simple libprefs.so version 1.2.3");
	EXPECT_EQ(major, 123);
	EXPECT_EQ(minor, 120);
	EXPECT_NE(PREFVersion(nullptr, nullptr), nullptr);
}

TEST_F(PrefsTest, CommonFolderIsWritableByAllWhateverTheUmask)
{
	mode_t old = umask(022);
	PrefSet* set = nullptr;
	status_t status = PREFLoadSet(fApp, "shared", false, &set);
	umask(old);
	ASSERT_EQ(status, B_OK);
	struct stat st;
	ASSERT_EQ(stat((fSettings.Path() + "/common/_LP_" + kAppName + "/(libprefs common)").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, mode_t(01777));
	EXPECT_EQ(PREFDisposeSet(&set), B_OK);
}

TEST_F(PrefsTest, SetDataWithASizeThatCannotBeAllocatedGivesNoMemory)
{
	PrefSet* set = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "huge", true, &set), B_OK);
	uint8 kept = 7;
	ASSERT_EQ(PREFSetData(set, "item", &kept, 1, B_RAW_TYPE), B_OK);
	// Past what a string may hold; and, where the allocator may refuse
	// (not under the address sanitizer, which ends the process instead),
	// more than the address space.
	std::vector<ssize_t> sizes = {SSIZE_MAX};
#ifndef __SANITIZE_ADDRESS__
	sizes.push_back(ssize_t(1) << 52);
#endif
	for (ssize_t size : sizes) {
		EXPECT_EQ(PREFSetData(set, "item", &kept, size, B_RAW_TYPE), B_NO_MEMORY) << size;
		// The item it was to replace is still there, and the set works.
		const void* data = nullptr;
		ssize_t found = 0;
		ASSERT_EQ(PREFGetData(set, "item", &data, &found, nullptr), B_OK) << size;
		EXPECT_EQ(found, 1);
		EXPECT_EQ(*static_cast<const uint8*>(data), 7);
	}
	EXPECT_EQ(PREFSaveSet(set), B_OK);
	EXPECT_EQ(PREFDisposeSet(&set), B_OK);
}
