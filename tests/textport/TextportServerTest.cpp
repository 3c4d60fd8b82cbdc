// The marks that let clients find the program: written once on a fresh
// volume, never again, and only what is missing; a client's query finds the
// file with its menu string.

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "kit/storage/EntryRef.h"
#include "kit/storage/FsIndex.h"
#include "kit/storage/Node.h"
#include "tests/support/TempDictionary.h"
#include "textport/TextportProtocol.h"
#include "textport/TextportServer.h"

namespace {

class TextportServerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(data.Path().empty());
		setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
		program = files.PathOf("lexiquette");
		std::ofstream(program) << "#!/bin/sh\n";
		ASSERT_EQ(get_ref_for_path(program.c_str(), &ref), B_OK);
	}

	void TearDown() override { unsetenv("XDG_DATA_HOME"); }

	bool Has(const char* attribute)
	{
		attr_info info;
		return BNode(program.c_str()).GetAttrInfo(attribute, &info) == B_OK;
	}

	TempFolder data{"lxq-index"};
	TempFolder files{"lxq-server"};
	std::string program;
	entry_ref ref;
	AlertCapture alerts;
};

TEST_F(TextportServerTest, FirstStartWritesEverythingAndTheSecondNothing)
{
	index_info index;
	ASSERT_NE(fs_stat_index(ref.device, kTextportServerAttribute, &index), B_OK);
	RegisterTextportServerFile(ref);
	EXPECT_EQ(fs_stat_index(ref.device, kTextportServerAttribute, &index), B_OK);
	EXPECT_EQ(index.type, uint32(B_INT32_TYPE));
	BNode node(program.c_str());
	int32 value = 0;
	EXPECT_EQ(node.ReadAttr(kTextportServerAttribute, B_INT32_TYPE, 0, &value, 4), 4);
	EXPECT_EQ(value, 1);
	EXPECT_EQ(node.ReadAttr(kMenuStringCountAttribute, B_INT32_TYPE, 0, &value, 4), 4);
	EXPECT_EQ(value, 1);
	char menu[32] = {};
	EXPECT_EQ(node.ReadAttr(kMenuString0Attribute, B_STRING_TYPE, 0, menu, sizeof(menu)), 15);
	EXPECT_STREQ(menu, "Check Spelling");

	// A client's query finds the file and its menu string.
	std::vector<TextportServerInfo> servers = FindTextportServers();
	ASSERT_EQ(servers.size(), 1u);
	EXPECT_EQ(servers[0].path, program);
	EXPECT_EQ(servers[0].menuString, "Check Spelling");

	// Marks changed by hand show that the second start writes nothing.
	const int32 seven = 7;
	ASSERT_EQ(node.WriteAttr(kTextportServerAttribute, B_INT32_TYPE, 0, &seven, 4), 4);
	ASSERT_EQ(node.WriteAttr(kMenuString0Attribute, B_STRING_TYPE, 0, "Spell It", 9), 9);
	RegisterTextportServerFile(ref);
	EXPECT_EQ(node.ReadAttr(kTextportServerAttribute, B_INT32_TYPE, 0, &value, 4), 4);
	EXPECT_EQ(value, 7);
	EXPECT_EQ(node.ReadAttr(kMenuString0Attribute, B_STRING_TYPE, 0, menu, sizeof(menu)), 9);
	EXPECT_STREQ(menu, "Spell It");
	EXPECT_TRUE(CapturedAlerts().empty());
}

TEST_F(TextportServerTest, OnlyWhatIsMissingIsWritten)
{
	// A count without its string: neither is written; the server mark is.
	BNode node(program.c_str());
	const int32 one = 1;
	ASSERT_EQ(node.WriteAttr(kMenuStringCountAttribute, B_INT32_TYPE, 0, &one, 4), 4);
	RegisterTextportServerFile(ref);
	EXPECT_TRUE(Has(kTextportServerAttribute));
	EXPECT_FALSE(Has(kMenuString0Attribute));
	// Without a menu string a client does not offer the server.
	EXPECT_TRUE(FindTextportServers().empty());

	// The server mark removed, the index still there: only it comes back.
	ASSERT_EQ(node.RemoveAttr(kTextportServerAttribute), B_OK);
	RegisterTextportServerFile(ref);
	EXPECT_TRUE(Has(kTextportServerAttribute));
	EXPECT_FALSE(Has(kMenuString0Attribute));
}

TEST_F(TextportServerTest, VolumeWithoutAnIndexIsReported)
{
	// The user's data folder cannot be made, so neither can the index.
	setenv("XDG_DATA_HOME", (program + "/data").c_str(), 1);
	RegisterTextportServerFile(ref);
	EXPECT_EQ(CapturedAlerts(), std::vector<std::string>{"Error registering Lexiquette as a Textport server.  This "
		"will prevent the Check Spelling menu item from showing up in client applications."});
	EXPECT_FALSE(Has(kTextportServerAttribute));
}

} // namespace
