// Words added through the lxq program reach the dictionary file, in order,
// and a word that does not is reported.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "kit/support/MacRoman.h"
#include "tests/support/TempDictionary.h"
#include "tools/lxq/DictionarySaver.h"

namespace {

TEST(DictionarySaverTest, AddsThroughLxqAndReportsWhatDidNotReachTheFile)
{
	TempFolder folder("lxq-saver");
	const std::string path = folder.PathOf("words.lxqd");
	ASSERT_TRUE(BuildTestDictionary(path, {"a", "word"}));
	std::mutex lock;
	std::vector<std::string> failures;
	{
		DictionarySaver saver(LXQ_BINARY_DIR "/bin/lxq", [&](const std::string& why) {
			std::lock_guard<std::mutex> hold(lock);
			failures.push_back(why);
		});
		saver.Save(path, "wrod");
		saver.Save(folder.PathOf("missing.lxqd"), "gone");
		saver.Save(path, "caf\xC3\xA9");
		saver.Finish();
	}
	ASSERT_EQ(failures.size(), 1u);
	EXPECT_NE(failures[0].find("missing.lxqd"), std::string::npos) << failures[0];
	ASSERT_TRUE(OpenTestDictionary(path, DICT_READ_ONLY));
	BAutolock hold(DictStoreLock);
	for (const char* utf8 : {"wrod", "caf\xC3\xA9", "word"}) {
		std::string word;
		ASSERT_TRUE(Utf8ToMacRoman(utf8, &word));
		int32 pos = 0;
		EXPECT_TRUE(DictLookup(word.c_str(), pos)) << utf8;
	}
	DictClose();
}

} // namespace
