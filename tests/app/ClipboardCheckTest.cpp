// A clipboard check through the application's own run: the clipboard's text
// is read, its problems are presented and answered, and the checked text is
// written back with the clipboard's own bytes wherever nothing was replaced.

#include <string>

#include <gtest/gtest.h>

#include "kit/app/Clipboard.h"
#include "kit/app/Message.h"
#include "tests/app/AppCheckFixture.h"

namespace {

void PutOnClipboard(const BMessage& content)
{
	BClipboard clipboard("system");
	ASSERT_TRUE(clipboard.Lock());
	*clipboard.Data() = content;
	ASSERT_EQ(clipboard.Commit(), B_OK);
	clipboard.Unlock();
}

void PutTextOnClipboard(const std::string& text)
{
	BMessage content;
	content.AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size()), false);
	PutOnClipboard(content);
}

BMessage ClipboardContent()
{
	BClipboard clipboard("system");
	if (!clipboard.Lock())
		return BMessage();
	BMessage content(*clipboard.Data());
	clipboard.Unlock();
	return content;
}

std::string ClipboardText()
{
	const BMessage content = ClipboardContent();
	const void* data = nullptr;
	ssize_t size = 0;
	if (content.FindData("text/plain", B_MIME_TYPE, &data, &size) != B_OK)
		return "(no text)";
	return std::string(static_cast<const char*>(data), size_t(size));
}

class ClipboardCheckTest : public AppCheckTest {
protected:
	void TearDown() override
	{
		PutOnClipboard(BMessage());
		AppCheckTest::TearDown();
	}

	// Requests a clipboard check and steps the run until it is back at rest.
	void RunClipboardCheck(int pulses = 200)
	{
		const uint32 commitsBefore = BClipboard("system").LocalCount();
		app->RequestClipboardCheck();
		EXPECT_TRUE(StepUntilRest(pulses)) << "the check did not end";
		commits = BClipboard("system").LocalCount() - commitsBefore;
	}

	uint32 commits = 0;
};

TEST_F(ClipboardCheckTest, ReplacesOnlyTheChosenWordsBytes)
{
	// Emoji and CJK (which the engine cannot hold), accented letters it
	// holds, a letter with a combining accent, curly quotes, a byte-order
	// mark and a CR LF, with a replaced word on either side of most of them.
	const std::string before =
		"\xEF\xBB\xBFTeh cat sat. \xF0\x9F\x98\x80 Caf\xC3\xA9, e\xCC\x81t\xC3\xA9 "
		"\xE2\x80\x9Cok\xE2\x80\x9D\r\nzorp \xE6\x97\xA5\xE6\x9C\xAC the end\n";
	const std::string after =
		"\xEF\xBB\xBFThe cat sat. \xF0\x9F\x98\x80 Caf\xC3\xA9, e\xCC\x81t\xC3\xA9 "
		"\xE2\x80\x9Cok\xE2\x80\x9D\r\nzap \xE6\x97\xA5\xE6\x9C\xAC the end\n";
	BMessage content;
	content.AddData("text/plain", B_MIME_TYPE, before.data(), ssize_t(before.size()), false);
	content.AddInt32("other", 7);
	PutOnClipboard(content);
	replacements = {{"Teh", "The"}, {"zorp", "zap"}};

	RunClipboardCheck();

	EXPECT_EQ(commits, 1u);
	// The engine saw the words in its own bytes; the foreign characters
	// joined none of them.
	EXPECT_EQ(CountQuestions("Teh"), 1u);
	EXPECT_EQ(CountQuestions("zorp"), 1u);
	EXPECT_EQ(CountQuestions("Caf\x8E"), 1u);
	EXPECT_EQ(ClipboardText(), after);
	EXPECT_EQ(ClipboardContent().CountNames(B_ANY_TYPE), 1) << "only the plain text is written back";
	EXPECT_TRUE(CapturedAlerts().empty());
}

TEST_F(ClipboardCheckTest, NothingToCheckWritesNothing)
{
	BMessage emptyText;
	emptyText.AddData("text/plain", B_MIME_TYPE, "", 0, false);
	BMessage otherData;
	otherData.AddData("image/png", B_MIME_TYPE, "\x89PNG", 4, false);
	const struct {
		const char* name;
		BMessage content;
	} cases[] = {
		{"an empty clipboard", BMessage()},
		{"plain text of no bytes", emptyText},
		{"no plain text", otherData},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		PutOnClipboard(c.content);
		RunClipboardCheck();
		EXPECT_EQ(commits, 0u);
		EXPECT_TRUE(questions.empty());
		EXPECT_EQ(ClipboardContent().CountNames(B_ANY_TYPE), c.content.CountNames(B_ANY_TYPE));
	}
	EXPECT_TRUE(CapturedAlerts().empty());
}

TEST_F(ClipboardCheckTest, EveryWordOfAMegabyteIsChecked)
{
	// One paragraph of about 190,000 words, far more than one block's item
	// table takes; every hundredth sentence holds a misspelling.
	OpenDictionary();
	std::string before;
	std::string after;
	size_t misspelled = 0;
	for (size_t sentence = 0; before.size() < 1000000; sentence++) {
		const bool wrong = sentence % 100 == 99;
		before += wrong ? "The cat sat zorp. " : "The cat sat ok. ";
		after += wrong ? "The cat sat zap. " : "The cat sat ok. ";
		misspelled += wrong ? 1 : 0;
	}
	PutTextOnClipboard(before + "\n");
	replacements = {{"zorp", "zap"}};

	RunClipboardCheck(100000);

	EXPECT_EQ(CountQuestions("zorp"), misspelled);
	EXPECT_EQ(questions.size(), misspelled) << "only the misspellings are questioned";
	EXPECT_EQ(commits, 1u);
	EXPECT_TRUE(ClipboardText() == after + "\n") << "the checked text differs";
}

} // namespace
