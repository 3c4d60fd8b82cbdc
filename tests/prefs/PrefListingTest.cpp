#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/prefs/PrefsTestSupport.h"

namespace {

using Lister = status_t (*)(PrefApp*, bool, PrefNameCookie**, char*, size_t);
using Disposer = status_t (*)(PrefApp*, PrefNameCookie*);

std::vector<std::string> ListAll(PrefApp* app, bool perUser, Lister list, Disposer dispose, status_t* end)
{
	std::vector<std::string> names;
	PrefNameCookie* cookie = nullptr;
	char name[256];
	status_t status;
	while ((status = list(app, perUser, &cookie, name, sizeof(name))) == B_OK)
		names.push_back(name);
	*end = status;
	if (cookie != nullptr) {
		EXPECT_EQ(dispose(app, cookie), B_OK);
	}
	std::sort(names.begin(), names.end());
	return names;
}

} // namespace

TEST_F(PrefsTest, ListApplicationsNamesTheFoldersWithThePrefix)
{
	status_t end = B_OK;
	EXPECT_TRUE(ListAll(fApp, true, PREFListApplications, PREFDisposeApplicationCookie, &end).empty());
	EXPECT_EQ(end, PREF_NOT_FOUND);

	std::string user = fSettings.Path() + "/user";
	mkdir(user.c_str(), 0700);
	for (const char* folder : {"_LP_one", "_LP_two", "other", "_LPx"})
		ASSERT_EQ(mkdir((user + "/" + folder).c_str(), 0700), 0);
	WriteWholeFile(user + "/_LP_plainfile", "x");
	EXPECT_EQ(ListAll(fApp, true, PREFListApplications, PREFDisposeApplicationCookie, &end),
		(std::vector<std::string>{"one", "two"}));
	EXPECT_EQ(end, PREF_NOT_FOUND);

	char tiny[3];
	PrefNameCookie* cookie = nullptr;
	ASSERT_EQ(PREFListApplications(fApp, true, &cookie, tiny, sizeof(tiny)), B_OK);
	EXPECT_EQ(std::string(tiny).size(), 2u);
	EXPECT_EQ(PREFDisposeApplicationCookie(fApp, cookie), B_OK);
	EXPECT_EQ(PREFDisposeApplicationCookie(fApp, nullptr), B_ERROR);
	EXPECT_EQ(PREFListApplications(fApp, true, nullptr, tiny, sizeof(tiny)), B_BAD_VALUE);
	EXPECT_EQ(PREFListApplications(fApp, true, &cookie, tiny, 0), B_BAD_VALUE);
}

TEST_F(PrefsTest, ListSetsWalksSubFoldersDepthFirst)
{
	for (const char* name : {"settings", "windows/main", "windows/tools/palette"}) {
		PrefSet* set = nullptr;
		ASSERT_EQ(PREFLoadSet(fApp, name, true, &set), B_OK) << name;
		ASSERT_EQ(PREFDisposeSet(&set), B_OK);
	}
	PrefSet* common = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "everyone", false, &common), B_OK);
	ASSERT_EQ(PREFDisposeSet(&common), B_OK);

	status_t end = B_OK;
	EXPECT_EQ(ListAll(fApp, true, PREFListSets, PREFDisposeSetCookie, &end),
		(std::vector<std::string>{"settings", "windows/main", "windows/tools/palette"}));
	EXPECT_EQ(end, PREF_NOT_FOUND);
	EXPECT_EQ(ListAll(fApp, false, PREFListSets, PREFDisposeSetCookie, &end), (std::vector<std::string>{"everyone"}));
}

TEST_F(PrefsTest, ListDataGivesEachItemsNameAndType)
{
	PrefSet* set = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "items", true, &set), B_OK);
	uint8 flag = 1;
	int32 number = 4;
	ASSERT_EQ(PREFSetData(set, "flag", &flag, 1, B_BOOL_TYPE), B_OK);
	ASSERT_EQ(PREFSetData(set, "dictname", "/x/dict", 8, B_STRING_TYPE), B_OK);
	ASSERT_EQ(PREFSetData(set, "number", &number, 4, B_INT32_TYPE), B_OK);

	std::vector<std::pair<std::string, type_code>> items;
	PrefDataCookie* cookie = nullptr;
	char name[64];
	type_code type = 0;
	status_t status;
	while ((status = PREFListData(set, &cookie, name, sizeof(name), &type)) == B_OK)
		items.emplace_back(name, type);
	EXPECT_EQ(status, B_BAD_INDEX);
	EXPECT_EQ(items, (std::vector<std::pair<std::string, type_code>>{
						 {"flag", B_BOOL_TYPE}, {"dictname", B_STRING_TYPE}, {"number", B_INT32_TYPE}}));
	EXPECT_EQ(PREFDisposeDataCookie(set, cookie), B_OK);
	EXPECT_EQ(PREFDisposeDataCookie(set, cookie), B_BAD_VALUE);
	EXPECT_EQ(PREFListData(set, nullptr, name, sizeof(name), &type), B_BAD_VALUE);
	EXPECT_EQ(PREFDisposeSet(&set), B_OK);
}
