// Feeds arbitrary bytes through word extraction, the spelling pass, the
// decision about each problem and its replacement. The first byte chooses
// the options; the rest is cut into blocks at 0 bytes. A tiny dictionary is
// built once in a temporary folder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "checking/ApplyReplacement.h"
#include "checking/BlockText.h"
#include "checking/CheckRun.h"
#include "checking/DecisionList.h"
#include "checking/OptionFlags.h"
#include "checking/ProblemPresenter.h"
#include "checking/SpellingPass.h"
#include "checking/WordExtraction.h"
#include "dictionary/DictMemory.h"
#include "dictionary/DictStore.h"
#include "fuzz/FuzzDictionary.h"
#include "kit/support/Autolock.h"

namespace {

bool OpenTinyDictionary()
{
	const std::string path = MakeFuzzDictionary("checking-fuzz",
		{"a", "an", "and", "apple", "cat", "Paris", "the", "word", "don't", "e.g."});
	if (DictOpenFile(path.c_str(), DICT_READ_ONLY, nullptr) != DICT_OPEN_OK)
		abort();
	CreateDecisionList();
	return true;
}

char* Copy(const std::string& text)
{
	char* block = nullptr;
	int32 size = 0;
	if (!GrowBlock(block, size, int32(text.size()) + 1))
		abort();
	memcpy(block, text.data(), text.size());
	return block;
}

void SetOptions(uint8 bits)
{
	options = OptionFlags();
	options.CheckCaps = bits & 0x01;
	options.HTML = (bits >> 1) & 1;
	options.CheckDup = (bits >> 2) & 1;
	options.CheckPSpace = (bits >> 3) & 1;
	options.CheckHyph = (bits >> 4) & 1;
	options.CheckSpcPunc = (bits >> 5) & 1;
	options.CheckAn = (bits >> 6) & 1;
	options.Check2Space = (bits >> 7) & 1;
	options.QuickSkip = 1;
	options.QuickReplace = 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static bool ready = OpenTinyDictionary();
	(void)ready;
	if (size == 0)
		return 0;
	SetOptions(data[0]);
	std::vector<std::string> blocks;
	std::string current;
	for (size_t i = 1; i < size; i++) {
		if (data[i] == 0) {
			blocks.push_back(current);
			current.clear();
		} else {
			current += char(data[i]);
		}
	}
	blocks.push_back(current);
	if (blocks.size() > 50)
		blocks.resize(50);

	BAutolock lock(DictStoreLock);
	readingChunk = 1;
	int16 taken = 0;
	for (const std::string& text : blocks) {
		if (!ExtractBlockWords(Copy(text), int16(taken + 1))) {
			// As the run does at a chunk's end: a block the table could not
			// take leaves none of its words behind.
			DropItemsOfBlock(int16(taken + 1));
			break;
		}
		taken++;
	}
	SpellingPass();
	readingChunk = 0;

	// Present and replace each problem in its block, as the run does.
	checkRun.source = SOURCE_CLIPBOARD;
	int16 loaded = 0;
	for (int16 i = 0; i < checkRun.problemCount; i++) {
		int16 block = ItemBlock(itemTable[i]);
		if (block < 1 || block > taken)
			abort();
		if (block != loaded) {
			FreeBlock(currentBlockText);
			currentBlockText = Copy(blocks[size_t(block - 1)]);
			currentBlockLength = int32(blocks[size_t(block - 1)].size());
			loaded = block;
		}
		ProblemDecision d = DecideProblem(currentBlockText, &itemTable[i], block, &questionBuffer);
		if (d.outcome == PROBLEM_SKIP)
			continue;
		if (d.start < 0 || d.end < d.start || d.end > currentBlockLength)
			abort();
		if (strlen(questionBuffer.String()) != questionBuffer.Length())
			abort();
		const char* correction = d.hasCorrection ? d.correction.String() : nullptr;
		if (i % 3 == 0)
			RecordSkip(questionBuffer.String());
		else if (i % 3 == 1)
			RecordReplace(questionBuffer.String(), correction != nullptr ? correction : "x");
		ApplyReplacement(correction != nullptr ? correction : "replaced", &itemTable[i]);
	}
	FreeBlock(currentBlockText);
	currentBlockLength = 0;
	ReleaseItemTable();
	EmptyDecisionList();
	return 0;
}
