#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checking/BlockText.h"
#include "checking/CheckRun.h"
#include "checking/CheckRunHost.h"
#include "checking/OptionFlags.h"
#include "checking/WordExtraction.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictMemory.h"
#include "kit/app/AppDefs.h"
#include "tests/checking/CheckingTestSupport.h"

namespace {

// Records what the run asks of the application; ReadBlock is scripted.
class FakeHost : public CheckRunHost {
public:
	int16 GetRunState() override { return runState; }
	void SetRunState(int16 state) override { runState = state; }

	int16 ReadBlock(int16 block) override
	{
		blocksRead.push_back(block);
		return readBlock ? readBlock(block) : 0;
	}
	void WriteBackBlock() override
	{
		writeBacks++;
		FreeBlock(currentBlockText);
	}
	void PassBlock() override { passes++; }
	void PassRestOfDocument() override { restPassed++; }
	void CloseDocument() override { documentsClosed++; }
	void EndTextportSession() override { sessionsEnded++; }
	void PostToDialog(uint32 what) override { dialogMessages.push_back(what); }
	void OpenStatusWindow() override {}
	void PostStatusText(const char*) override {}
	void CloseStatusWindow() override {}

	// Steps the run `count` times and records the state after each step.
	std::vector<int16> Step(int count)
	{
		std::vector<int16> states;
		for (int i = 0; i < count; i++) {
			StepCheckRun();
			states.push_back(runState);
		}
		return states;
	}

	int16 runState = 0;
	std::function<int16(int16)> readBlock;
	std::vector<int16> blocksRead;
	std::vector<uint32> dialogMessages;
	int writeBacks = 0;
	int passes = 0;
	int restPassed = 0;
	int documentsClosed = 0;
	int sessionsEnded = 0;
};

// Gives block `text` as currentBlockText, as a text source does.
int16 DeliverBlock(const char* text)
{
	int32 size = 0;
	currentBlockText = nullptr;
	if (!GrowBlock(currentBlockText, size, int32(strlen(text)) + 1))
		return -5;
	strcpy(currentBlockText, text);
	currentBlockLength = int32(strlen(text));
	return 1;
}

// A document of blocks, read and written back as the text sources do: a
// Textport client by the block's number, a file or the clipboard the block
// at readPosition (here a block index). What reaches the source is
// `written`, block by block.
class DocumentHost : public FakeHost {
public:
	explicit DocumentHost(std::vector<std::string> blocks) : document(std::move(blocks)) {}

	int16 ReadBlock(int16 block) override
	{
		blocksRead.push_back(block);
		const bool numbered = checkRun.source == SOURCE_TEXTPORT;
		const size_t index = numbered ? size_t(block) : size_t(checkRun.readPosition) + 1;
		if (index < 1 || index > document.size()) {
			checkRun.documentFinished = 1;
			return -1;
		}
		if (!numbered)
			checkRun.readPosition = int32(index);
		if (index == document.size())
			checkRun.documentFinished = 1;
		return DeliverBlock(document[index - 1].c_str());
	}
	void WriteBackBlock() override
	{
		if (currentBlockText == nullptr)
			return;
		written.emplace_back(currentBlockText, size_t(currentBlockLength));
		FreeBlock(currentBlockText);
	}
	void PassBlock() override
	{
		ReadBlock(checkRun.outputBlock);
		WriteBackBlock();
	}
	void PassRestOfDocument() override
	{
		while (!checkRun.documentFinished) {
			checkRun.outputBlock += 1;
			ReadBlock(checkRun.outputBlock);
			WriteBackBlock();
		}
	}

	// Steps until the run waits for a decision (true) or is back at rest.
	bool StepToQuestion()
	{
		for (int i = 0; i < 200; i++) {
			StepCheckRun();
			if (runState == 5 && checkRun.waitingForUser)
				return true;
			if (runState == 0)
				return false;
		}
		ADD_FAILURE() << "the run neither asked nor ended";
		return false;
	}

	std::vector<std::string> document;
	std::vector<std::string> written;
};

struct FatalStop {
};

class CheckRunTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		checkRun.source = DocSource(0);
		checkRun.clipboardCheckRequested = 0;
		checkRun.stopRequested = 0;
		checkRun.documentFinished = 0;
		checkRun.waitingForUser = 0;
		checkRun.chosenReplacement = nullptr;
		checkRun.pendingReplacement = nullptr;
		checkRun.problemIndex = 0;
		checkRun.problemCount = 0;
		checkRun.currentBlock = 0;
		checkRun.outputBlock = 0;
		checkRun.lastBlockRead = 0;
		checkRun.documentModified = 0;
		checkRun.readPosition = 0;
		checkRun.chunkStart = 0;
		options = OptionFlags();
		InitCheckEngine();
		SetCheckRunHost(&host);
	}

	void TearDown() override
	{
		SetCheckRunHost(nullptr);
		ReleaseItemTable();
		FreeBlock(currentBlockText);
	}

	// The run in state 5, waiting for a decision on its one problem, in
	// `block` of a chunk that was read up to `lastBlock`.
	void WaitOnOneProblem(DocSource source, int16 block, int16 lastBlock)
	{
		itemTable = static_cast<WordItem*>(calloc(2, sizeof(WordItem)));
		itemCapacity = 2;
		itemTable[0].flags = uint16(block) | ITEM_PROBLEM;
		checkRun.source = source;
		checkRun.problemCount = 1;
		checkRun.problemIndex = 0;
		checkRun.currentBlock = block;
		checkRun.outputBlock = block;
		checkRun.lastBlockRead = lastBlock;
		checkRun.waitingForUser = 1;
		host.runState = 5;
	}

	FakeHost host;
	// The texts of these runs are all correct words.
	FixtureDictionary dictionary;
};

TEST_F(CheckRunTest, EmptyClipboardRunsOnceAndResetsTheDialog)
{
	// An empty clipboard: nothing read, and the clipboard is one block.
	host.readBlock = [](int16) {
		checkRun.documentFinished = 1;
		return int16(0);
	};
	checkRun.clipboardCheckRequested = 1;
	checkRun.source = SOURCE_CLIPBOARD;

	// 0 -> 2 (reset), 2 -> 3 (chunk read), 3 -> 8 (no problems),
	// 8 -> 2 (chunk passed), and state 2 with the document finished runs the
	// finish of state 9 -> 0.
	EXPECT_EQ(host.Step(5), (std::vector<int16>{2, 3, 8, 2, 0}));
	EXPECT_EQ(host.dialogMessages, std::vector<uint32>{MSG_RESET_DIALOG});
	EXPECT_EQ(checkRun.clipboardCheckRequested, 0);
	EXPECT_EQ(checkRun.documentFinished, 0);
	EXPECT_EQ(checkRun.runFinishedOnce, 1);
	EXPECT_EQ(host.documentsClosed, 0);

	// Without a new request the run stays idle.
	EXPECT_EQ(host.Step(5), (std::vector<int16>(5, 0)));
	EXPECT_EQ(host.dialogMessages.size(), 1u);
	EXPECT_EQ(host.blocksRead, (std::vector<int16>{1}));
}

TEST_F(CheckRunTest, StopWhileWaitingWithNothingReplacedEndsWithoutPassingTheRest)
{
	// A file run waiting for a decision on the one problem of block 2 of a
	// chunk of blocks 1 to 3.
	WaitOnOneProblem(SOURCE_FILE, 2, 3);
	DeliverBlock("teh cat");

	EXPECT_EQ(host.Step(2), (std::vector<int16>{5, 5}));
	RequestStop();
	EXPECT_EQ(checkRun.waitingForUser, 0);

	// 5 -> 6, 6 -> 4 (problems dropped), 4 -> 7, 7 -> 3 (written back,
	// document finished), 3 -> 8, 8 -> 9 (nothing to pass), 9 -> 0.
	EXPECT_EQ(host.Step(7), (std::vector<int16>{6, 4, 7, 3, 8, 9, 0}));
	EXPECT_EQ(host.writeBacks, 1);
	EXPECT_EQ(host.passes, 0);
	EXPECT_EQ(host.restPassed, 0);
	EXPECT_EQ(host.documentsClosed, 1);
	EXPECT_EQ(host.dialogMessages, std::vector<uint32>{MSG_RESET_DIALOG});
	EXPECT_EQ(checkRun.stopRequested, 0);
	EXPECT_EQ(checkRun.documentModified, 0);
}

TEST_F(CheckRunTest, TextportChunkReadsElevenBlocksAndGivesTheLastBack)
{
	constexpr int16 targets = 12;
	host.readBlock = [](int16 block) {
		if (block > targets) {
			checkRun.documentFinished = 1;
			return int16(-1);
		}
		if (block == targets)
			checkRun.documentFinished = 1;
		return DeliverBlock("Text");
	};
	checkRun.source = SOURCE_TEXTPORT;
	options.optQuitAfterTP = 1;
	host.runState = 1;

	EXPECT_EQ(host.Step(2), (std::vector<int16>{2, 3}));
	EXPECT_EQ(checkRun.lastBlockRead, 10);
	EXPECT_EQ(host.Step(3), (std::vector<int16>{8, 2, 3}));
	EXPECT_EQ(checkRun.lastBlockRead, 12);
	EXPECT_EQ(host.blocksRead,
		(std::vector<int16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 12}));

	EXPECT_EQ(host.Step(3), (std::vector<int16>{8, 2, 0}));
	EXPECT_EQ(host.passes, 0); // a Textport client needs no passing
	EXPECT_EQ(host.sessionsEnded, 1);
	EXPECT_EQ(host.dialogMessages, (std::vector<uint32>{MSG_RESET_DIALOG, B_QUIT_REQUESTED}));
}

// The blocks written back, shortened for a failure message.
std::string Describe(const std::vector<std::string>& blocks)
{
	std::string text;
	for (const std::string& block : blocks)
		text += "[" + block.substr(0, 20) + (block.size() > 20 ? "... " + std::to_string(block.size()) + " bytes" : "") + "]";
	return text;
}

TEST_F(CheckRunTest, EveryBlockIsWrittenBackOnceInOrderWithItsReplacement)
{
	// A problem in the second block is replaced; then the run goes on to its
	// end, or Done comes before the run takes the decision. The third block
	// is too long to join the first chunk, so the document ends in a second.
	std::string longBlock;
	while (int32(longBlock.size()) < 6 * kMaxItemCapacity)
		longBlock += "More words here. ";
	const std::vector<std::string> checked = {"Some text.\n\n", "See the dog.\n\n", longBlock, "The end.\n"};
	for (bool done : {false, true}) {
		SCOPED_TRACE(done ? "Done after Replace" : "Replace only");
		SetUp();
		DocumentHost document({"Some text.\n\n", "See teh dog.\n\n", longBlock, "The end.\n"});
		SetCheckRunHost(&document);
		checkRun.source = SOURCE_FILE;
		document.runState = 1;

		ASSERT_TRUE(document.StepToQuestion());
		EXPECT_EQ(checkRun.currentBlock, 2);
		EXPECT_EQ(checkRun.lastBlockRead, 2) << "the long block joined the first chunk";
		char dialogBuffer[kWordBufferSize] = "the";
		checkRun.chosenReplacement = dialogBuffer;
		checkRun.waitingForUser = 0;
		if (done)
			RequestStop();
		EXPECT_FALSE(document.StepToQuestion());

		EXPECT_TRUE(document.written == checked) << Describe(document.written);
		EXPECT_EQ(document.documentsClosed, 1);
		EXPECT_EQ(document.dialogMessages, std::vector<uint32>{MSG_RESET_DIALOG});
		SetCheckRunHost(nullptr);
		ReleaseItemTable();
	}
}

TEST_F(CheckRunTest, ProblemsAtTheEndOfAFullTextportChunkArePresentedOnce)
{
	// Twelve targets: the first chunk keeps blocks 1 to 10 and gives 11 back.
	std::vector<std::string> targets(12, "Some text");
	targets[9] = "See teh dog";
	targets[10] = "More wrds";
	DocumentHost client(targets);
	SetCheckRunHost(&client);
	checkRun.source = SOURCE_TEXTPORT;
	client.runState = 1;

	std::vector<int16> presented;
	while (client.StepToQuestion()) {
		presented.push_back(checkRun.currentBlock);
		checkRun.waitingForUser = 0; // Skip
	}
	EXPECT_EQ(presented, (std::vector<int16>{10, 11}));
	EXPECT_EQ(client.sessionsEnded, 1);
}

TEST_F(CheckRunTest, ChunkWithoutABlockIsFatal)
{
	// -5: no memory for the first block of the chunk.
	struct Case {
		const char* name;
		int16 firstChunkBlocks; // blocks the first chunk takes before -5
	};
	for (Case c : {Case{"first chunk", 0}, Case{"later chunk", 2}}) {
		SCOPED_TRACE(c.name);
		SetUp();
		dictionary.Reopen();
		int16 limit = c.firstChunkBlocks;
		int reads = 0;
		host.readBlock = [&](int16) {
			reads++;
			// The first chunk reads its blocks, then fails; every later
			// read fails.
			if (reads <= limit)
				return DeliverBlock("Word");
			return int16(-5);
		};
		SetDictAbandonProgram([](const char*) { throw FatalStop{}; });
		AlertCapture alerts;
		checkRun.source = SOURCE_FILE;
		host.runState = 1;
		host.Step(1);
		bool fatal = false;
		try {
			host.Step(10);
		} catch (const FatalStop&) {
			fatal = true;
		}
		EXPECT_TRUE(fatal);
		EXPECT_EQ(CapturedAlerts(), std::vector<std::string>{"Out of memory or other problem:  0x309"}); // 777
		SetDictAbandonProgram(nullptr);
		ReleaseItemTable();
	}
}

TEST_F(CheckRunTest, ChosenReplacementIsCopiedWhenTheWaitEnds)
{
	// The replacement chosen in the dialog is copied when the wait ends, so
	// the dialog may reuse its buffer at once.
	WaitOnOneProblem(SOURCE_CLIPBOARD, 1, 1);
	char dialogBuffer[kWordBufferSize] = "the";
	checkRun.chosenReplacement = dialogBuffer;
	checkRun.waitingForUser = 0;
	EXPECT_EQ(host.Step(1), (std::vector<int16>{6}));
	strcpy(dialogBuffer, "xxx");
	ASSERT_NE(checkRun.pendingReplacement, nullptr);
	EXPECT_STREQ(checkRun.pendingReplacement, "the");
	EXPECT_EQ(host.Step(1), (std::vector<int16>{4}));
	EXPECT_EQ(checkRun.documentModified, 1);
	EXPECT_EQ(checkRun.problemIndex, 1);
}

TEST_F(CheckRunTest, StopAfterAReplacementAppliesItToNoOtherProblem)
{
	// Two problems in the clipboard's block; the first was replaced, then
	// Done came before the second was presented.
	WaitOnOneProblem(SOURCE_CLIPBOARD, 1, 1);
	itemTable[1].flags = 1 | ITEM_PROBLEM;
	checkRun.problemCount = 2;
	char dialogBuffer[kWordBufferSize] = "the";
	checkRun.chosenReplacement = dialogBuffer;
	checkRun.waitingForUser = 0;
	EXPECT_EQ(host.Step(2), (std::vector<int16>{6, 4}));
	EXPECT_EQ(checkRun.problemIndex, 1);

	RequestStop();
	// 4 -> 5 (nothing presented), 5 -> 6: no decision was made, so
	// nothing is applied.
	EXPECT_EQ(host.Step(2), (std::vector<int16>{5, 6}));
	EXPECT_EQ(checkRun.pendingReplacement, nullptr);
}

} // namespace

// What a run over `document` presents in its blocks from `first` on, each
// problem as "block:offset kinds[R] question", blocks counted from `first`.
std::vector<std::string> PresentedFrom(const std::vector<std::string>& document, size_t first)
{
	DocumentHost host(document);
	SetCheckRunHost(&host);
	checkRun.source = SOURCE_FILE;
	host.runState = 1;
	std::vector<std::string> presented;
	while (host.StepToQuestion()) {
		const int16 block = checkRun.currentBlock;
		const WordItem& item = itemTable[checkRun.problemIndex];
		if (size_t(block) > first) {
			presented.push_back(std::to_string(size_t(block) - first) + ":"
				+ std::to_string(item.text - currentBlockText) + " " + std::to_string(item.kinds)
				+ ((item.offset & ITEM_REPEATED) != 0 ? "R " : " ") + questionBuffer.String());
		}
		checkRun.waitingForUser = 0; // Skip
	}
	SetCheckRunHost(nullptr);
	return presented;
}

// A text's problems are the same wherever its run begins: after other text
// in the same run, and in a run after another one. The "a a" cases put an
// article finding and the article's word at one place, whose order the
// item table's other items once decided.
TEST_F(CheckRunTest, ProblemsDoNotDependOnWhereTheRunBegins)
{
	std::string manyWords;
	for (int i = 0; i < 40; i++) {
		manyWords += "the cat sat. ";
		if (i % 7 == 0)
			manyWords += "a apple is here.\n\n";
	}
	const std::vector<std::string> before[] = {
		{"Hello world.\n\n"},
		{"The cat sat and the dog sat.\n\n", "A word , and a apple.\n\n"},
		{manyWords},
		{"<b>bold\n\n", "Some <i words here\n\n"},
		{"The end. next\n\n", manyWords, "yes no\n\n"},
	};
	const std::vector<std::string> texts[] = {
		{"a a apple\n\n"},
		{"See the dog. a a cat, A a word and a a.\n\n", "the the end\n\n"},
		{"Some words here a a apple an cat a a\n\n", "a a teh\n\n"},
		{"<b>a a bold</b> here. start <i>the the</i>\n\n"},
	};
	for (bool html : {false, true}) {
		for (const std::vector<std::string>& text : texts) {
			SCOPED_TRACE(text.front() + (html ? " (HTML)" : ""));
			options.HTML = html ? 1 : 0;
			const std::vector<std::string> alone = PresentedFrom(text, 0);
			ASSERT_FALSE(alone.empty());
			for (const std::vector<std::string>& other : before) {
				SCOPED_TRACE("after " + other.front());
				std::vector<std::string> both = other;
				both.insert(both.end(), text.begin(), text.end());
				EXPECT_EQ(PresentedFrom(both, other.size()), alone) << "in the same run";
				PresentedFrom(other, 0);
				EXPECT_EQ(PresentedFrom(text, 0), alone) << "in the next run";
			}
		}
	}
}
