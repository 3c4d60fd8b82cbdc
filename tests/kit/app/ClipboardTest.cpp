// The clipboard inside the process (no desktop clipboard installed): what
// one object commits, every object of that name reads; nothing else does.

#include <gtest/gtest.h>
#include <string>

#include "kit/app/Clipboard.h"

namespace {

void Put(BClipboard& clipboard, const std::string& text)
{
	ASSERT_TRUE(clipboard.Lock());
	ASSERT_EQ(clipboard.Clear(), B_OK);
	clipboard.Data()->AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size()), false);
	ASSERT_EQ(clipboard.Commit(), B_OK);
	clipboard.Unlock();
}

std::string TextOf(const BMessage* data)
{
	const void* bytes = nullptr;
	ssize_t length = 0;
	if (data->FindData("text/plain", B_MIME_TYPE, &bytes, &length) != B_OK)
		return "";
	return std::string(static_cast<const char*>(bytes), size_t(length));
}

std::string Text(BClipboard& clipboard)
{
	if (!clipboard.Lock())
		return "(not locked)";
	std::string text = TextOf(clipboard.Data());
	clipboard.Unlock();
	return text;
}

} // namespace

TEST(ClipboardTest, CommittedDataReachesEveryObjectOfTheName)
{
	BClipboard other("system");
	Put(*be_clipboard, "caf\xC3\xA9 \xE2\x98\x83");
	EXPECT_EQ(Text(other), "caf\xC3\xA9 \xE2\x98\x83");
	const uint32 commits = other.LocalCount();

	// Changes stay in the object's copy until Commit; Revert drops them.
	ASSERT_TRUE(other.Lock());
	other.Clear();
	other.Data()->AddData("text/plain", B_MIME_TYPE, "draft", 5, false);
	EXPECT_EQ(Text(*be_clipboard), "caf\xC3\xA9 \xE2\x98\x83");
	EXPECT_EQ(other.Revert(), B_OK);
	EXPECT_EQ(TextOf(other.Data()), "caf\xC3\xA9 \xE2\x98\x83");
	other.Unlock();
	EXPECT_EQ(other.LocalCount(), commits);

	// A clipboard of another name is apart; an empty commit empties it.
	BClipboard named("notes");
	EXPECT_EQ(Text(named), "");
	Put(named, "kept");
	EXPECT_EQ(Text(*be_clipboard), "caf\xC3\xA9 \xE2\x98\x83");
	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Clear();
	be_clipboard->Commit();
	be_clipboard->Unlock();
	EXPECT_EQ(Text(other), "");
	EXPECT_EQ(Text(named), "kept");
}

TEST(ClipboardTest, DataAndChangesNeedTheLock)
{
	BClipboard clipboard("system");
	EXPECT_EQ(clipboard.Data(), nullptr);
	EXPECT_EQ(clipboard.Clear(), B_NOT_ALLOWED);
	EXPECT_EQ(clipboard.Commit(), B_NOT_ALLOWED);
	EXPECT_EQ(clipboard.Revert(), B_NOT_ALLOWED);
	ASSERT_TRUE(clipboard.Lock());
	ASSERT_TRUE(clipboard.Lock()); // re-entrant: the inner Lock keeps the copy
	clipboard.Data()->AddData("text/plain", B_MIME_TYPE, "x", 1, false);
	ASSERT_TRUE(clipboard.Lock());
	EXPECT_EQ(TextOf(clipboard.Data()), "x");
	clipboard.Unlock();
	clipboard.Unlock();
	clipboard.Unlock();
	EXPECT_FALSE(clipboard.IsLocked());
}
