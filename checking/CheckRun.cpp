#include "checking/CheckRun.h"

#include <cstring>

#include "checking/ApplyReplacement.h"
#include "checking/BlockText.h"
#include "checking/CheckRunHost.h"
#include "checking/DecisionList.h"
#include "checking/MemoryReserve.h"
#include "checking/OptionFlags.h"
#include "checking/ProblemPresenter.h"
#include "checking/SpellingPass.h"
#include "checking/StatusPhase.h"
#include "checking/WordExtraction.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictMemory.h"
#include "dictionary/DictStore.h"
#include "dictionary/StorageErrors.h"
#include "kit/app/AppDefs.h"
#include "kit/support/Autolock.h"

CheckRun checkRun;
WordText questionBuffer;

namespace {

CheckRunHost* sHost = nullptr;

// The run's own copy of the replacement being applied.
WordText sPendingReplacement;

// A Textport chunk reads at most this many blocks and keeps one fewer.
constexpr int16 kTextportChunkBlocks = 11;
// Any chunk reads at most this many: fewer than the items' block field holds.
constexpr int16 kChunkBlocks = 16000;

bool RunHasFinishedOnce()
{
	return checkRun.runFinishedOnce != 0;
}

void SetState(int16 state)
{
	sHost->SetRunState(state);
}

bool IsWrittenBack(DocSource source)
{
	return source == SOURCE_FILE || source == SOURCE_CLIPBOARD;
}

void ResetRunPositions()
{
	checkRun.lastBlockRead = 0;
	checkRun.outputBlock = 0;
	checkRun.readPosition = 0;
	checkRun.chunkStart = 0;
	checkRun.documentFinished = 0;
}

// State 1 (and state 0 with a clipboard request).
void StartRun()
{
	ResetRunPositions();
	// A new request may replace a run that never finished.
	checkRun.documentModified = 0;
	SetState(2);
}

// Tells the status window how far reading has come in the document.
void ReportReadProgress()
{
	int64 done = 0;
	int64 total = 0;
	if (statusPhase != 0 && sHost->GetReadProgress(&done, &total))
		SetStatusProgress(done, total);
}

// Reads blocks into the chunk until the document ends, a block cannot be
// taken, or a Textport chunk is full.
void ReadChunkBlocks()
{
	const int16 firstBlockOfChunk = checkRun.lastBlockRead;
	bool more = true;
	int16 blocksRead = 0;
	int32 positionBeforeBlock;
	do {
		positionBeforeBlock = checkRun.readPosition;
		checkRun.lastBlockRead += 1;
		int16 result = sHost->ReadBlock(checkRun.lastBlockRead);
		if (result == -2)
			FreeBlock(currentBlockText);
		if (result == -5)
			more = false;
		if (result > 0) {
			if (!checkRun.stopRequested) {
				char* text = currentBlockText;
				// ExtractBlockWords owns the text from here on.
				currentBlockText = nullptr;
				more = ExtractBlockWords(text, checkRun.lastBlockRead);
				ReportReadProgress();
			} else {
				// Nothing is extracted after a stop; the block is read again
				// when the rest of the document is passed.
				FreeBlock(currentBlockText);
			}
		}
		if (checkRun.documentFinished)
			break;
		blocksRead += 1;
		if (checkRun.source == SOURCE_TEXTPORT && blocksRead >= kTextportChunkBlocks)
			more = false;
		if (blocksRead >= kChunkBlocks)
			more = false;
	} while (more);

	checkRun.readPosition = positionBeforeBlock;
	if (!checkRun.documentFinished) {
		DropItemsOfBlock(checkRun.lastBlockRead);
		checkRun.lastBlockRead -= 1;
	}
	// A chunk that could not take a single block would be read again and
	// again; nothing can be checked, so the run ends the program.
	if (checkRun.lastBlockRead == firstBlockOfChunk)
		FatalProblem(777);
}

// State 2 with the document not yet finished.
void ReadAndSortChunk()
{
	BAutolock storeLock(DictStoreLock);
	checkRun.problemCount = 0;
	checkRun.readPosition = checkRun.chunkStart;
	// Every block before the chunk has been written back. Sources that do not
	// number their blocks count them again from each chunk, so that a
	// document of any length stays within the items' block field.
	if (checkRun.source != SOURCE_TEXTPORT) {
		checkRun.lastBlockRead = 0;
		checkRun.outputBlock = 0;
	}

	if (!DictPageInMemory()) {
		int32 position;
		DictLookup("a", position);
	}
	TakeMemoryReserve();

	readingChunk = 1;
	ReadChunkBlocks();

	ProbeMemory();
	ReleaseLargeReserve();
	SpellingPass();
	ReleaseSmallReserve();
	readingChunk = 0;

	// The next chunk begins where this one's reading stopped; presenting this
	// chunk reads its blocks again from its first one.
	int32 nextChunk = checkRun.readPosition;
	checkRun.readPosition = checkRun.chunkStart;
	checkRun.chunkStart = nextChunk;

	ProbeMemory();
	checkRun.problemIndex = 0;
	SetState(3);
}

// State 3.
void LoadProblemBlock()
{
	checkRun.currentBlock = ItemBlock(itemTable[checkRun.problemIndex]);
	for (;;) {
		checkRun.outputBlock += 1;
		if (checkRun.outputBlock >= checkRun.currentBlock)
			break;
		sHost->PassBlock();
	}
	if (sHost->ReadBlock(checkRun.currentBlock) == -5)
		FatalProblem(67);
	SetState(4);
}

// State 4.
void PresentNextProblem()
{
	checkRun.waitingForUser = 1;
	const bool inBlock = checkRun.problemIndex < checkRun.problemCount
		&& ItemBlock(itemTable[checkRun.problemIndex]) == checkRun.currentBlock;
	if (!inBlock) {
		SetState(7);
		return;
	}
	if (checkRun.stopRequested) {
		if (!checkRun.documentModified)
			checkRun.documentFinished = 1;
		// Nothing is presented, so there is nothing to wait for and no
		// decision (the last one's replacement must not be taken for this
		// problem): the next step drops the remaining problems.
		checkRun.chosenReplacement = nullptr;
		checkRun.waitingForUser = 0;
	} else {
		BAutolock storeLock(DictStoreLock);
		PresentProblem(currentBlockText, &itemTable[checkRun.problemIndex], checkRun.currentBlock,
			&questionBuffer);
	}
	SetState(5);
}

// State 5.
void WaitForDecision()
{
	if (checkRun.waitingForUser)
		return;
	const char* chosen = checkRun.chosenReplacement;
	if (chosen != nullptr) {
		// A longer replacement is cut to 255 bytes, as the dialog cuts it.
		sPendingReplacement.Assign(chosen);
		checkRun.pendingReplacement = sPendingReplacement.String();
	} else {
		checkRun.pendingReplacement = nullptr;
	}
	SetState(6);
}

// State 6.
void ApplyDecision()
{
	if (checkRun.pendingReplacement != nullptr) {
		BAutolock storeLock(DictStoreLock);
		checkRun.documentModified = 1;
		ApplyReplacement(checkRun.pendingReplacement, &itemTable[checkRun.problemIndex]);
	}
	checkRun.pendingReplacement = nullptr;
	checkRun.problemIndex += 1;
	if (checkRun.stopRequested)
		checkRun.problemCount = 0;
	SetState(4);
}

// State 7.
void LeaveBlock()
{
	SetState(3);
	if (IsWrittenBack(checkRun.source)) {
		sHost->WriteBackBlock();
		checkRun.outputBlock = checkRun.currentBlock;
	} else {
		// The client already has every replacement; only the local copy goes.
		FreeBlock(currentBlockText);
	}
	if (checkRun.stopRequested) {
		if (checkRun.documentModified)
			sHost->PassRestOfDocument();
		else
			checkRun.documentFinished = 1;
	}
}

// State 8.
void EndChunk()
{
	if (IsWrittenBack(checkRun.source)) {
		if (checkRun.stopRequested && !checkRun.documentModified) {
			SetState(9);
			return;
		}
		for (;;) {
			checkRun.outputBlock += 1;
			if (checkRun.outputBlock > checkRun.lastBlockRead)
				break;
			sHost->PassBlock();
		}
		checkRun.outputBlock -= 1;
	}
	{
		BAutolock storeLock(DictStoreLock);
		DictSave();
	}
	SetState(2);
}

// State 9, and state 2 once the document is finished.
void FinishRun()
{
	checkRun.runFinishedOnce = 1;

	const DocSource source = checkRun.source;
	if (source == SOURCE_TEXTPORT)
		sHost->EndTextportSession();
	else if (source == SOURCE_FILE)
		sHost->CloseDocument();

	sHost->PostToDialog(MSG_RESET_DIALOG);

	ReleaseItemTable();
	EmptyDecisionList();

	SetState(0);
	ResetRunPositions();
	checkRun.documentModified = 0;
	checkRun.stopRequested = 0;
	checkRun.clipboardCheckRequested = 0;

	if (source == SOURCE_TEXTPORT && options.optQuitAfterTP)
		sHost->PostToDialog(B_QUIT_REQUESTED);
}

} // namespace

void SetCheckRunHost(CheckRunHost* host)
{
	sHost = host;
}

CheckRunHost* GetCheckRunHost()
{
	return sHost;
}

void InitCheckEngine()
{
	InitStatusPhases();
	// The store starts closed (no file, no page, nothing cached); what it
	// needs of the run reaches it through its hooks.
	SetDictReleaseMemoryReserve(FreeMemoryReserve);
	SetDictRunFinishedOnce(RunHasFinishedOnce);
	CreateDecisionList();
}

void StepCheckRun()
{
	if (sHost == nullptr)
		return;
	switch (sHost->GetRunState()) {
		case 0:
			if (checkRun.clipboardCheckRequested)
				StartRun();
			break;
		case 1:
			StartRun();
			break;
		case 2:
			if (checkRun.documentFinished)
				FinishRun();
			else
				ReadAndSortChunk();
			break;
		case 3:
			if (checkRun.problemIndex < checkRun.problemCount)
				LoadProblemBlock();
			else
				SetState(8);
			break;
		case 4:
			PresentNextProblem();
			break;
		case 5:
			WaitForDecision();
			break;
		case 6:
			ApplyDecision();
			break;
		case 7:
			LeaveBlock();
			break;
		case 8:
			EndChunk();
			break;
		case 9:
			FinishRun();
			break;
		default:
			break;
	}
}

void RequestStop()
{
	checkRun.stopRequested = 1;
	checkRun.waitingForUser = 0;
}
