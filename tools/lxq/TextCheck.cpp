#include "tools/lxq/TextCheck.h"

#include <cstring>

#include "checking/BlockText.h"
#include "checking/CheckRun.h"
#include "checking/SpellingPass.h"
#include "checking/TextBoundary.h"
#include "checking/WordItem.h"
#include "dictionary/DictMemory.h"
#include "dictionary/StorageErrors.h"
#include "kit/support/MacRoman.h"
#include "suggestions/GuessCollector.h"
#include "suggestions/GuessSearch.h"

namespace {

constexpr size_t kParagraphLimit = 640;
constexpr size_t kLongRunLimit = 12000;
// Blocks one run numbers: fewer than the items' block field holds.
constexpr int32 kBlocksPerRun = 16000;

TextCheck* sCurrent = nullptr;

bool IsBreakByte(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == kForeignByte;
}

} // namespace

OptionFlags SpellingOnlyOptions()
{
	OptionFlags flags;
	flags.CheckDup = 0;
	flags.CheckPSpace = 0;
	flags.CheckPCap = 0;
	flags.CheckSpcPunc = 0;
	flags.CheckAn = 0;
	flags.Check2Space = 0;
	flags.doAGuess = 0;
	return flags;
}

TextCheck::TextCheck(const TextBoundary& text, ProblemSink sink)
	: fText(text),
	  fSink(std::move(sink))
{
}

TextCheck::~TextCheck()
{
	if (sCurrent == this)
		sCurrent = nullptr;
}

size_t TextCheck::BlockEnd(size_t start) const
{
	const std::string& t = fText.Engine();
	const size_t end = fRunEnd;
	for (size_t p = start; p < end; p++) {
		const size_t length = p + 1 - start;
		const char c = t[p];
		if (c == '\n' && length > 1 && (t[p - 1] == '\n' || (t[p - 1] == '\r' && length > 2 && t[p - 2] == '\n')))
			return p + 1;
		if (c == '\r' && length > 1 && t[p - 1] == '\r' && (p + 1 == end || t[p + 1] != '\n'))
			return p + 1;
		if (c == '\n' && length > kParagraphLimit)
			return p + 1;
		if (length >= kLongRunLimit) {
			for (size_t q = p + 1; q > start + kLongRunLimit / 2; q--) {
				if (IsBreakByte(t[q - 1]))
					return q;
			}
			return p + 1;
		}
	}
	return end;
}

int16 TextCheck::ReadBlock(int16 number)
{
	const size_t start = fRunStart + size_t(checkRun.readPosition);
	if (start >= fRunEnd) {
		checkRun.documentFinished = 1;
		return 0;
	}
	const size_t end = BlockEnd(start);
	char* block = nullptr;
	int32 size = 0;
	if (!GrowBlock(block, size, int32(end - start) + 1))
		return -5;
	memcpy(block, fText.Engine().data() + start, end - start);
	FreeBlock(currentBlockText);
	currentBlockText = block;
	currentBlockLength = int32(end - start);
	fBlockStart = start;
	checkRun.readPosition = int32(end - fRunStart);
	// The run's last block: the next run starts after it.
	if (number >= kBlocksPerRun)
		fRunEnd = end;
	if (end >= fRunEnd)
		checkRun.documentFinished = 1;
	return 1;
}

void TextCheck::WriteBackBlock()
{
	FreeBlock(currentBlockText);
	currentBlockText = nullptr;
}

void TextCheck::PassBlock()
{
	if (ReadBlock(checkRun.outputBlock) == -5)
		FatalProblem(70);
	WriteBackBlock();
}

void TextCheck::PassRestOfDocument()
{
	while (!checkRun.documentFinished) {
		checkRun.outputBlock += 1;
		if (ReadBlock(checkRun.outputBlock) == -5)
			FatalProblem(69);
		WriteBackBlock();
	}
}

void TextCheck::ShowProblem(const ProblemDecision& decision)
{
	if (sCurrent != nullptr) {
		const size_t start = sCurrent->fBlockStart + size_t(decision.start);
		const size_t end = sCurrent->fBlockStart + size_t(decision.end);
		sCurrent->fSink(decision, start, end);
	}
	// Skip.
	checkRun.chosenReplacement = nullptr;
	checkRun.waitingForUser = 0;
}

void TextCheck::RunOver(size_t start, size_t end)
{
	fRunStart = start;
	fRunEnd = end;
	checkRun.source = SOURCE_FILE;
	fRunState = 1;
	do
		StepCheckRun();
	while (fRunState != 0);
	FreeBlock(currentBlockText);
	currentBlockText = nullptr;
}

void TextCheck::Run()
{
	CheckRunHost* previousHost = GetCheckRunHost();
	problem_show_hook previousHook = SetProblemShowHook(ShowProblem);
	sCurrent = this;
	SetCheckRunHost(this);
	const size_t length = fText.Engine().size();
	size_t start = 0;
	while (start < length) {
		// The run ends its document at its kBlocksPerRun-th block.
		RunOver(start, length);
		start = fRunEnd;
	}
	SetCheckRunHost(previousHost);
	SetProblemShowHook(previousHook);
	sCurrent = nullptr;
}

std::vector<std::string> ProblemSuggestions(const ProblemDecision& decision)
{
	std::vector<std::string> shown;
	if (decision.hasCorrection) {
		shown.push_back(MacRomanToUtf8(decision.correction.String()));
		return shown;
	}
	if (!decision.wantGuesses)
		return shown;
	const uint16 savedCapital = capitalFlag;
	if (decision.capitalizeGuesses)
		capitalFlag = ITEM_CAPITAL;
	GuessCollector guesses;
	SearchGuesses(decision.question.String(), guesses);
	capitalFlag = savedCapital;
	for (const std::string& guess : guesses.Guesses())
		shown.push_back(MacRomanToUtf8(guess));
	return shown;
}
