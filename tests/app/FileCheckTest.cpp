// Text files checked through the application's own run, from the file
// reference to the checked text on disk.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/TextSources.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/storage/EntryRef.h"
#include "tests/app/AppCheckFixture.h"

namespace {

std::string Contents(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return "(missing)";
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

void Put(const std::string& path, const std::string& text)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << text;
	ASSERT_TRUE(out.good()) << path;
}

std::vector<std::string> Entries(const std::string& folder)
{
	std::vector<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator(folder))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	return names;
}

// Root may write anywhere: for the length of the object its file accesses
// are made as an ordinary user, so that permissions hold for it as well.
class OrdinaryUser {
public:
	static constexpr uid_t kUser = 65534;

	OrdinaryUser()
	{
		if (geteuid() == 0)
			setfsuid(kUser);
	}
	~OrdinaryUser()
	{
		if (geteuid() == 0)
			setfsuid(0);
	}
};

class FileCheckTest : public AppCheckTest {
protected:
	void SetUp() override
	{
		AppCheckTest::SetUp();
		OpenDictionary();
		ASSERT_FALSE(documents.Path().empty());
		document = documents.PathOf("notes.txt");
	}

	// Checks the file at `path` as when its reference arrives.
	void CheckFile(const std::string& path, int pulses = 1000)
	{
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		BMessage refs(B_REFS_RECEIVED);
		refs.AddRef("refs", &ref);
		app->RefsReceived(&refs);
		EXPECT_TRUE(StepUntilRest(pulses)) << "the check did not end";
		EXPECT_EQ(fileHandle, 0);
	}

	TempFolder documents{"lxq-docs"};
	std::string document;
};

TEST_F(FileCheckTest, CheckedTextReplacesTheDocument)
{
	const struct {
		const char* name;
		std::string before;
		std::string after;
		bool makBak;
		bool doneAfterFirst = false;
	} cases[] = {
		{"UTF-8, a change in the last block",
			"\xEF\xBB\xBFThe cat sat. \xF0\x9F\x98\x80 ok\r\n\r\nThe dgo sat, \xE6\x97\xA5 teh end.\r\n",
			"\xEF\xBB\xBFThe cat sat. \xF0\x9F\x98\x80 ok\r\n\r\nThe dog sat, \xE6\x97\xA5 the end.\r\n", false},
		{"Mac Roman, a change in the first block, with a backup",
			"The dgo sat.\n\nThe cat sat. Caf\x8E ok\n\nThe end.", "The dog sat.\n\nThe cat sat. Caf\x8E ok\n\nThe end.",
			true},
		{"Done after the first replacement", "The dgo sat.\n\nThe teh sat.\n\nThe dgo end.\n",
			"The dog sat.\n\nThe teh sat.\n\nThe dgo end.\n", false, true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		Put(document, c.before);
		ASSERT_EQ(chmod(document.c_str(), 0640), 0);
		const bool attributes = setxattr(document.c_str(), "user.lxq.test", "kept", 4, 0) == 0;
		options.MakBak = c.makBak;
		replacements = {{"dgo", "dog"}, {"teh", "the"}};
		questions.clear();
		onQuestion = [&](const std::string&) {
			if (c.doneAfterFirst)
				RequestStop();
		};

		CheckFile(document);

		EXPECT_EQ(Contents(document), c.after);
		struct stat info;
		ASSERT_EQ(stat(document.c_str(), &info), 0);
		EXPECT_EQ(info.st_mode & 07777, 0640u);
		if (attributes) {
			char value[8] = {};
			EXPECT_EQ(getxattr(document.c_str(), "user.lxq.test", value, sizeof(value)), 4);
			EXPECT_STREQ(value, "kept");
		}
		if (c.makBak) {
			EXPECT_EQ(Entries(documents.Path()), (std::vector<std::string>{"notes.txt", "notes.txt~"}));
			EXPECT_EQ(Contents(document + "~"), c.before);
			std::filesystem::remove(document + "~");
		} else {
			EXPECT_EQ(Entries(documents.Path()), std::vector<std::string>{"notes.txt"});
		}
		EXPECT_TRUE(CapturedAlerts().empty());
	}
}

TEST_F(FileCheckTest, NothingChangedWritesNothing)
{
	// Skipped problems, and a word replaced by itself.
	const std::string text = "The cat sat. Teh dgo ok.\n\nThe end.\n";
	Put(document, text);
	struct stat before;
	ASSERT_EQ(stat(document.c_str(), &before), 0);
	options.MakBak = 1;
	replacements = {{"dgo", "dgo"}};

	CheckFile(document);

	EXPECT_EQ(CountQuestions("Teh"), 1u);
	EXPECT_EQ(CountQuestions("dgo"), 1u);
	struct stat after;
	ASSERT_EQ(stat(document.c_str(), &after), 0);
	EXPECT_EQ(after.st_ino, before.st_ino);
	EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
	EXPECT_EQ(Contents(document), text);
	EXPECT_EQ(Entries(documents.Path()), std::vector<std::string>{"notes.txt"});
	EXPECT_TRUE(CapturedAlerts().empty());
}

TEST_F(FileCheckTest, DocumentChangedDuringTheCheckIsNotReplaced)
{
	Put(document, "The dgo sat.\n\nThe end.\n");
	replacements = {{"dgo", "dog"}};
	onQuestion = [&](const std::string&) { Put(document, "Someone else's text.\n"); };

	CheckFile(document);

	EXPECT_EQ(Contents(document), "Someone else's text.\n");
	const std::string kept = documents.PathOf("notes.txt.TMP");
	EXPECT_EQ(Contents(kept), "The dog sat.\n\nThe end.\n");
	EXPECT_EQ(CapturedAlerts(), std::vector<std::string>{"The document changed on disk while it was checked, so it "
															 "was not replaced. The checked text is in "
		+ kept + "."});
}

TEST_F(FileCheckTest, TextKeptByAnEarlierCheckIsNotOverwritten)
{
	Put(documents.PathOf("notes.txt.TMP"), "Kept from before.\n");
	Put(document, "The dgo sat.\n");
	replacements = {{"dgo", "dog"}};

	CheckFile(document);

	EXPECT_EQ(Contents(document), "The dog sat.\n");
	EXPECT_EQ(Contents(documents.PathOf("notes.txt.TMP")), "Kept from before.\n");
	EXPECT_EQ(Entries(documents.Path()), (std::vector<std::string>{"notes.txt", "notes.txt.TMP"}));
	EXPECT_TRUE(CapturedAlerts().empty());
}

TEST_F(FileCheckTest, DocumentThatCannotBeReplacedLosesNothing)
{
	const std::string text = "The dgo sat.\n\nThe end.\n";
	const std::string checked = "The dog sat.\n\nThe end.\n";
	const std::string recovered = homeFolder.PathOf("data/lexiquette/recovered/notes.txt");
	const struct {
		const char* name;
		mode_t folderMode;
		mode_t documentMode;
		std::vector<std::string> alerts;
		std::string kept;
		std::string leftOver; // by an earlier write that did not finish
	} cases[] = {
		{"a read-only folder", 0555, 0644,
			{"This disk is locked.", "The document was not changed. The checked text is in " + recovered + "."},
			recovered, ""},
		{"a read-only document", 0777, 0444,
			{"This file is locked.",
				"The document was not changed. The checked text is in " + documents.PathOf("notes.txt.TMP") + "."},
			documents.PathOf("notes.txt.TMP"), ""},
		{"a read-only folder, a recovery left unfinished", 0555, 0644,
			{"This disk is locked.",
				"The document was not changed. The checked text is in " + recovered + ".1."},
			recovered + ".1", recovered + ".TMP"},
	};
	// The ordinary user reaches the data folder and the documents.
	ASSERT_EQ(chmod(homeFolder.Path().c_str(), 0755), 0);
	std::filesystem::create_directories(homeFolder.PathOf("data"));
	if (geteuid() == 0) {
		ASSERT_EQ(chown(homeFolder.PathOf("data").c_str(), OrdinaryUser::kUser, OrdinaryUser::kUser), 0);
	}
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_EQ(chmod(documents.Path().c_str(), 0777), 0);
		std::filesystem::remove(c.kept);
		std::filesystem::remove(recovered);
		if (!c.leftOver.empty())
			Put(c.leftOver, "Kept from before.\n");
		Put(document, text);
		ASSERT_EQ(chmod(document.c_str(), c.documentMode), 0);
		ASSERT_EQ(chmod(documents.Path().c_str(), c.folderMode), 0);
		CapturedAlerts().clear();
		replacements = {{"dgo", "dog"}};
		{
			OrdinaryUser user;
			CheckFile(document);
		}
		EXPECT_EQ(CapturedAlerts(), c.alerts);
		EXPECT_EQ(Contents(document), text);
		EXPECT_EQ(Contents(c.kept), checked);
		if (!c.leftOver.empty()) {
			EXPECT_EQ(Contents(c.leftOver), "Kept from before.\n");
		}
	}
	ASSERT_EQ(chmod(documents.Path().c_str(), 0755), 0);
}

TEST_F(FileCheckTest, LongDocumentIsCheckedToItsEnd)
{
	// More paragraphs than one chunk of the run numbers.
	std::string text;
	for (int i = 0; i < 20000; i++)
		text += "Some words.\n\n";
	Put(document, text + "The dgo.\n");
	replacements = {{"dgo", "dog"}};

	CheckFile(document, 100000);

	EXPECT_EQ(questions, std::vector<std::string>{"dgo"});
	EXPECT_TRUE(Contents(document) == text + "The dog.\n");
}

TEST_F(FileCheckTest, TemporaryFileIsNamedAfterTheDocument)
{
	const struct {
		std::string leaf;
		std::string temporary;
	} cases[] = {
		{std::string(27, 'n'), std::string(27, 'n') + ".TMP"},
		{std::string(40, 'n'), std::string(28, 'n') + ".TMP"},
	};
	for (const auto& c : cases) {
		Put(documents.PathOf(c.leaf), "The end.\n");
		CheckFile(documents.PathOf(c.leaf));
		EXPECT_EQ(temporaryPath, documents.PathOf(c.temporary));
	}
}

} // namespace
