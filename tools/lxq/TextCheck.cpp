#include "tools/lxq/TextCheck.h"

#include <cstring>

#include "checking/BlockText.h"
#include "checking/CheckRun.h"
#include "checking/DocumentBlocks.h"
#include "checking/SpellingPass.h"
#include "checking/TextBoundary.h"
#include "checking/WordItem.h"
#include "dictionary/DictMemory.h"
#include "dictionary/StorageErrors.h"
#include "kit/support/MacRoman.h"
#include "suggestions/GuessCollector.h"
#include "suggestions/GuessSearch.h"

namespace {

TextCheck* sCurrent = nullptr;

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

TextCheck::TextCheck(const TextBoundary& text, ProblemSink sink, NulRule nulRule)
	: fText(text),
	  fBlocks(std::make_unique<DocumentBlocks>(text, nulRule)),
	  fSink(std::move(sink))
{
}

TextCheck::~TextCheck()
{
	if (sCurrent == this)
		sCurrent = nullptr;
}

int16 TextCheck::ReadBlock(int16)
{
	const size_t start = size_t(checkRun.readPosition);
	if (start >= fBlocks->Length()) {
		checkRun.documentFinished = 1;
		return 0;
	}
	size_t end = 0;
	const int16 result = fBlocks->ReadBlock(start, &end);
	if (result != 1)
		return result;
	checkRun.readPosition = int32(end);
	if (end >= fBlocks->Length())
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
		const size_t blockStart = sCurrent->fBlocks->BlockStart();
		sCurrent->fSink(decision, blockStart + size_t(decision.start), blockStart + size_t(decision.end));
	}
	// Skip.
	checkRun.chosenReplacement = nullptr;
	checkRun.waitingForUser = 0;
}

void TextCheck::Run()
{
	if (fText.Engine().empty())
		return;
	CheckRunHost* previousHost = GetCheckRunHost();
	problem_show_hook previousHook = SetProblemShowHook(ShowProblem);
	sCurrent = this;
	SetCheckRunHost(this);
	checkRun.source = SOURCE_FILE;
	fRunState = 1;
	do
		StepCheckRun();
	while (fRunState != 0);
	FreeBlock(currentBlockText);
	currentBlockText = nullptr;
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
