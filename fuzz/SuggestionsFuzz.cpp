// Feeds arbitrary words to the suggestion generator, plain and ranked, and
// arbitrary bytes to the word index as its commonness file. The first byte
// chooses: bit 0 the ranked list, bit 1 the capital flag, bit 2 the bytes
// are the commonness file (the index is then built again with them);
// otherwise the rest is cut into words at line ends. A tiny dictionary is
// built once in a temporary folder.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

#include "checking/CheckRun.h"
#include "checking/OptionFlags.h"
#include "checking/SpellingPass.h"
#include "checking/WordItem.h"
#include "dictionary/DictBuilder.h"
#include "dictionary/DictStore.h"
#include "kit/app/ProgramAlert.h"
#include "kit/support/Autolock.h"
#include "suggestions/GuessCollector.h"
#include "suggestions/GuessSearch.h"
#include "suggestions/WordIndex.h"

namespace {

char sFolder[] = "/tmp/lxq-suggestions-fuzz-XXXXXX";
std::string sPath;
std::string sLevels;

void RemoveTinyDictionary()
{
	DictClose();
	unlink(sPath.c_str());
	unlink(sLevels.c_str());
	rmdir(sFolder);
}

bool OpenTinyDictionary()
{
	SetAlertFunction([](const char*) {});
	if (mkdtemp(sFolder) == nullptr)
		abort();
	sPath = std::string(sFolder) + "/tiny.lxqd";
	sLevels = std::string(sFolder) + "/tiny.levels";
	atexit(RemoveTinyDictionary);
	std::vector<std::string> words = {"a", "an", "and", "apple", "cat", "Paris", "the", "word", "don't", "e.g.",
		"caf\x8E", "phone", "pneumonia", "well", "known", "NASA", std::string(70, 'z')};
	DictBuildResult result;
	std::string message;
	if (BuildDictionaryFile(sPath.c_str(), words, &result, &message) != B_OK)
		abort();
	if (DictOpenFile(sPath.c_str(), DICT_READ_ONLY, nullptr) != DICT_OPEN_OK)
		abort();
	return true;
}

void Suggest(const std::string& word)
{
	GuessCollector guesses;
	SearchGuesses(word.c_str(), guesses);
	char text[kWordBufferSize] = {};
	word.copy(text, kWordBufferSize - 1);
	properNounFound = false;
	CheckWord(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const bool opened = OpenTinyDictionary();
	(void)opened;
	if (size == 0)
		return 0;
	BAutolock lock(DictStoreLock);
	options = OptionFlags();
	options.ExtGuess = data[0] & 0x01;
	capitalFlag = (data[0] & 0x02) != 0 ? ITEM_CAPITAL : 0;
	const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
	if ((data[0] & 0x04) != 0) {
		FILE* file = fopen(sLevels.c_str(), "wb");
		if (file == nullptr)
			abort();
		fwrite(rest.data(), 1, rest.size(), file);
		fclose(file);
		WordIndex::Release();
		Suggest("wrod");
		unlink(sLevels.c_str());
		WordIndex::Release();
		return 0;
	}
	size_t start = 0;
	while (start <= rest.size()) {
		size_t end = rest.find('\n', start);
		if (end == std::string::npos)
			end = rest.size();
		std::string word = rest.substr(start, end - start);
		if (word.find('\0') != std::string::npos)
			word.resize(word.find('\0'));
		if (!word.empty())
			Suggest(word);
		start = end + 1;
	}
	capitalFlag = 0;
	return 0;
}
