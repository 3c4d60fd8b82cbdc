// Feeds arbitrary bytes to an `lxq pipe` session as an editor's lines:
// commands, checked lines in UTF-8 or ISO 8859-1, words added to a personal
// list kept in memory. The first byte chooses the encoding setting; the
// dictionary is a tiny one built once in a temporary folder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "checking/CheckRun.h"
#include "checking/OptionFlags.h"
#include "dictionary/DictStore.h"
#include "fuzz/FuzzDictionary.h"
#include "kit/support/Autolock.h"
#include "tools/lxq/PersonalWords.h"
#include "tools/lxq/PipeSession.h"
#include "tools/lxq/TextCheck.h"
#include "tools/lxq/ToolDictionary.h"

namespace {

bool OpenTinyDictionary()
{
	const std::string path = MakeFuzzDictionary("pipe-fuzz",
		{"a", "an", "and", "apple", "brown", "caf\x8E", "fox", "the", "word", "don't"});
	BAutolock lock(DictStoreLock);
	if (!OpenToolDictionary(path))
		abort();
	InitCheckEngine();
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static bool ready = OpenTinyDictionary();
	(void)ready;
	if (size == 0)
		return 0;
	BAutolock lock(DictStoreLock);
	options = SpellingOnlyOptions();
	PersonalWords personal("");
	PipeSession session(personal, (data[0] & 1) != 0 ? ENCODING_LATIN1 : ENCODING_AUTO);
	const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
	size_t start = 0;
	while (start <= input.size()) {
		size_t end = input.find('\n', start);
		if (end == std::string::npos)
			end = input.size();
		session.Handle(input.substr(start, end - start));
		start = end + 1;
	}
	return 0;
}
