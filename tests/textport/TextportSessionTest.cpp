// Textport sessions against a client inside the test process: the blocks
// of a batch, the positions of replacements and highlights counted in the
// client's bytes from the end of its text, a client that refuses
// highlights, withdraws, quits, or never answers.

#include <atomic>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "app/LexiquetteApp.h"
#include "checking/BlockText.h"
#include "checking/CheckRun.h"
#include "checking/OptionFlags.h"
#include "checking/ProblemPresenter.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictStore.h"
#include "kit/app/Message.h"
#include "kit/app/MessageFilter.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/RunWithinBound.h"
#include "tests/support/SpawnWithOutput.h"
#include "tests/support/TempDictionary.h"
#include "tests/textport/ScriptedTextClient.h"
#include "textport/TextportProtocol.h"
#include "textport/TextportSession.h"

namespace {

// What the presenter does with each problem: a word found in sReplacements
// is replaced by its entry, any other skipped; while the client takes
// highlights the word is highlighted first, as the spelling dialog does.
// sOnFirstProblem, when set, runs instead at the first problem.
std::map<std::string, std::string> sReplacements;
std::vector<std::string> sQuestions;
std::function<void()> sOnFirstProblem;

void AnswerProblem(const ProblemDecision& decision)
{
	sQuestions.emplace_back(decision.question.String(), decision.question.Length());
	TextportSession* session = CurrentTextportSession();
	if (session != nullptr && clientCanHighlight)
		session->HighlightInClient(currentBlockText + decision.start, currentBlockText + decision.end, currentBlockText);
	if (sQuestions.size() == 1 && sOnFirstProblem) {
		sOnFirstProblem();
		return;
	}
	const auto found = sReplacements.find(sQuestions.back());
	checkRun.chosenReplacement = found != sReplacements.end() ? found->second.c_str() : nullptr;
	checkRun.waitingForUser = 0;
}

// Ends the application's loop once a session has come and gone and the run
// is back at rest.
std::atomic<bool> sSessionSeen{false};

filter_result QuitWhenTheRunRests(BMessage*, BHandler**, BMessageFilter*)
{
	LexiquetteApp* app = GetLexiquetteApp();
	if (app == nullptr)
		return B_DISPATCH_MESSAGE;
	if (app->Session() != nullptr)
		sSessionSeen = true;
	else if (sSessionSeen && app->GetRunState() == 0) {
		sSessionSeen = false;
		app->PostMessage(B_QUIT_REQUESTED);
	}
	return B_DISPATCH_MESSAGE;
}

class TextportSessionTest : public ProgramFixture {
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
		ASSERT_TRUE(BuildProgramDictionary(
			{"a", "au", "cat", "end", "lait", "mat", "on", "sat", "subject", "the", "word"}));
		ASSERT_NO_FATAL_FAILURE(MakeApp());
		sReplacements.clear();
		sQuestions.clear();
		sOnFirstProblem = nullptr;
		previousHook = SetProblemShowHook(AnswerProblem);
	}

	void TearDown() override
	{
		SetProblemShowHook(previousHook);
		SetTextportReplyBound(kTextportReplyBound);
		if (client != nullptr && client->Lock())
			client->Quit();
		ProgramFixture::TearDown();
	}

	void StartClient(const std::vector<std::string>& texts,
		ScriptedTextClient::Behaviour behaviour = ScriptedTextClient::ANSWER)
	{
		client = new ScriptedTextClient(behaviour);
		for (const std::string& text : texts)
			targets.push_back(BMessenger(client->AddText(text)));
		client->Run();
	}

	BMessage Batch()
	{
		BMessage batch(MSG_TEXTPORT_BATCH);
		batch.AddInt32("Index", 0);
		for (const BMessenger& target : targets)
			batch.AddMessenger("Target", target);
		return batch;
	}

	// Sends the batch to the application as a client does and runs the
	// application's loop until the session is over and the run rests.
	void RunSession()
	{
		BMessage batch = Batch();
		ASSERT_EQ(be_app_messenger.SendMessage(&batch, BMessenger(client)), B_OK);
		RunApplicationLoop();
	}

	// Runs the application's loop until a session has come and gone.
	void RunApplicationLoop()
	{
		app->AddCommonFilter(new BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, QuitWhenTheRunRests));
		EXPECT_TRUE(RunsWithinBound(app, std::chrono::seconds(20))) << "the session did not end";
		EXPECT_EQ(app->GetRunState(), 0);
	}

	std::vector<std::string> Requests(const std::string& prefix)
	{
		std::vector<std::string> found;
		for (const std::string& line : client->Log()) {
			if (line.compare(0, prefix.size(), prefix) == 0)
				found.push_back(line);
		}
		return found;
	}

	problem_show_hook previousHook = nullptr;
	ScriptedTextClient* client = nullptr;
	std::vector<BMessenger> targets;
};

TEST_F(TextportSessionTest, BatchOfThreeTargetsIsThreeBlocks)
{
	StartClient({"one", "two words", "three"});
	BMessage batch = Batch();
	TextportSession session(&batch);
	ASSERT_EQ(session.status, 0);
	EXPECT_EQ(checkRun.source, SOURCE_TEXTPORT);
	EXPECT_EQ(app->GetRunState(), 1);
	const std::vector<std::string> texts = {"one", "two words", "three"};
	for (int16 block = 1; block <= 3; block++) {
		ASSERT_EQ(session.GetBlock(block), 1);
		EXPECT_EQ(std::string(currentBlockText), texts[size_t(block - 1)]);
		// Fetching the last block finishes the document.
		EXPECT_EQ(checkRun.documentFinished, block == 3 ? 1 : 0) << block;
	}
	checkRun.documentFinished = 0;
	EXPECT_EQ(session.GetBlock(4), -1);
	EXPECT_EQ(checkRun.documentFinished, 1);
	EXPECT_EQ(Requests("get"), (std::vector<std::string>{"get Size", "get Text 0 3", "get Size", "get Text 0 9",
								  "get Size", "get Text 0 5"}));
}

TEST_F(TextportSessionTest, ReplacementAndHighlightCountFromTheEnd)
{
	// A 5-byte word at offset 10 of a 40-byte text becomes 7 bytes long.
	const std::string text = "0123456789wrongabcdefghijklmnopqrstuvwxy";
	ASSERT_EQ(text.size(), 40u);
	StartClient({text, "word at zero"});
	BMessage batch = Batch();
	TextportSession session(&batch);
	ASSERT_EQ(session.GetBlock(1), 1);
	session.ReplaceInClient("correct", currentBlockText + 10, 5);
	EXPECT_EQ(Requests("set"),
		(std::vector<std::string>{"set Text 30 5", "set BackgroundHilite 0 0 off", "set Text 25 7 \"correct\""}));
	EXPECT_EQ(currentBlockLength, 42);
	EXPECT_EQ(std::string(currentBlockText), "0123456789correctabcdefghijklmnopqrstuvwxy");
	EXPECT_EQ(client->Text(0), currentBlockText);

	// A 4-byte word at offset 0 of a 12-byte text.
	ASSERT_EQ(session.GetBlock(2), 1);
	session.HighlightInClient(currentBlockText, currentBlockText + 4, currentBlockText);
	const std::vector<std::string> set = Requests("set");
	ASSERT_EQ(set.size(), 5u);
	EXPECT_EQ(set[3], "set BackgroundHilite 0 0 off");
	EXPECT_EQ(set[4], "set BackgroundHilite 12 4 on");
	EXPECT_TRUE(clientCanHighlight);
}

TEST_F(TextportSessionTest, WordsAfterForeignAndMultiByteCharactersAreReplacedInTheClientsBytes)
{
	// Accented letters (two bytes in the client, one in the engine), an emoji
	// the engine cannot hold, and a text far longer than 32,767 bytes with
	// the word near its start.
	std::string longText = "Teh";
	while (longText.size() < 40000)
		longText += " cat sat on the mat";
	StartClient({"Caf\xC3\xA9 au lait, teh end.", "\xF0\x9F\x98\x80 teh cat", longText});
	sReplacements = {{"teh", "the"}, {"Teh", "The"}, {"Caf\x8E", "Caf\x8E"}};
	RunSession();
	EXPECT_EQ(client->Text(0), "Caf\xC3\xA9 au lait, the end.");
	EXPECT_EQ(client->Text(1), "\xF0\x9F\x98\x80 the cat");
	EXPECT_EQ(client->Text(2), "The" + longText.substr(3));
	// The word after the emoji lies 7 client bytes before the end.
	const std::vector<std::string> log = client->Log();
	EXPECT_NE(std::find(log.begin(), log.end(), "set Text 7 3"), log.end());
	EXPECT_NE(std::find(log.begin(), log.end(), "set Text " + std::to_string(longText.size()) + " 3"), log.end());
	EXPECT_EQ(Requests("TPtp").size(), 1u);
	EXPECT_TRUE(CapturedAlerts().empty());
}

TEST_F(TextportSessionTest, LaterReplacementsInABlockFollowTheEarlierOnes)
{
	// Each block gets two replacements, the second one before, inside or
	// across text the first one changed; replacements are Mac Roman, the
	// client's texts UTF-8 (or bytes that are not).
	struct Replacement {
		int32 offset; // in the engine text as it is by then
		int32 length;
		const char* text;
	};
	struct Case {
		const char* name;
		std::string text;
		std::vector<Replacement> replacements;
		std::string clientAfter;
		std::string engineAfter;
	};
	const std::vector<Case> cases = {
		{"before a word that grew, after an accent", "Caf\xC3\xA9 teh cat", {{9, 3, "kitten"}, {5, 3, "the"}},
			"Caf\xC3\xA9 the kitten", "Caf\x8E the kitten"},
		{"before a word that shrank and lost its accent", "teh caf\xC3\xA9", {{4, 4, "cat"}, {0, 3, "the"}}, "the cat",
			"the cat"},
		{"inside a replacement with an accent", "x teh", {{2, 3, "th\x8E cat"}, {2, 3, "the"}}, "x the cat",
			"x the cat"},
		{"after an accent a replacement brought", "x teh dgo", {{2, 3, "th\x8E"}, {6, 3, "dog"}},
			"x th\xC3\xA9 dog", "x th\x8E dog"},
		{"across the end of a replacement", "a teh mat", {{2, 3, "caf\x8E"}, {5, 5, "on"}}, "a cafon",
			"a cafon"},
		{"bytes that are not UTF-8 until the first replacement", "caf\x8E \xC3\xA9 teh",
			{{0, 4, "cafe"}, {5, 2, "et"}}, "cafe et teh", "cafe et teh"},
	};
	std::vector<std::string> texts;
	for (const Case& c : cases)
		texts.push_back(c.text);
	StartClient(texts);
	BMessage batch = Batch();
	TextportSession session(&batch);
	ASSERT_EQ(session.status, 0);
	for (size_t i = 0; i < cases.size(); i++) {
		const Case& c = cases[i];
		SCOPED_TRACE(c.name);
		ASSERT_EQ(session.GetBlock(int16(i + 1)), 1);
		for (const Replacement& r : c.replacements)
			session.ReplaceInClient(r.text, currentBlockText + r.offset, r.length);
		EXPECT_EQ(client->Text(int32(i)), c.clientAfter);
		EXPECT_EQ(std::string(currentBlockText, size_t(currentBlockLength)), c.engineAfter);
		// A highlight of the block's last word lands on it in the client.
		const std::string& engine = c.engineAfter;
		const size_t last = engine.rfind(' ') + 1;
		session.HighlightInClient(currentBlockText + last, currentBlockText + engine.size(), currentBlockText);
		const std::string lastWord = c.clientAfter.substr(c.clientAfter.rfind(' ') + 1);
		EXPECT_EQ(Requests("set BackgroundHilite").back(),
			"set BackgroundHilite " + std::to_string(lastWord.size()) + " " + std::to_string(lastWord.size()) + " on");
	}
	EXPECT_TRUE(CapturedAlerts().empty());
}

TEST_F(TextportSessionTest, ClientThatRefusesHighlightsIsAskedOnce)
{
	StartClient({"teh cat sat on teh mat"}, ScriptedTextClient::REFUSE_HIGHLIGHTS);
	sReplacements = {{"teh", "the"}};
	RunSession();
	EXPECT_FALSE(clientCanHighlight);
	EXPECT_EQ(client->Text(0), "the cat sat on the mat");
	// One highlight asked for; every replacement still removes the highlight.
	EXPECT_EQ(Requests("set BackgroundHilite").size() - Requests("set BackgroundHilite 0 0 off").size(), 1u);
	EXPECT_EQ(Requests("set BackgroundHilite 0 0 off").size(), 1u + 2u);
}

TEST_F(TextportSessionTest, WithdrawnRequestEndsTheSessionAtOnce)
{
	StartClient({"teh cat sat on teh mat"});
	sOnFirstProblem = [] { be_app_messenger.SendMessage(MSG_TEXTPORT_ABORT); };
	RunSession();
	ASSERT_TRUE(client->WaitForEnd());
	// Nothing was asked of the client after it withdrew, and the second
	// word was never shown.
	const std::vector<std::string> log = client->Log();
	ASSERT_FALSE(log.empty());
	EXPECT_EQ(log.back(), "TPtp");
	EXPECT_EQ(sQuestions.size(), 1u);
	EXPECT_EQ(client->Text(0), "teh cat sat on teh mat");
	EXPECT_EQ(app->Session(), nullptr);
}

TEST_F(TextportSessionTest, ClientThatQuitsEndsTheSession)
{
	StartClient({"teh cat sat on teh mat"});
	sReplacements = {{"teh", "the"}};
	sOnFirstProblem = [this] {
		ASSERT_TRUE(client->Lock());
		client->Quit();
		client = nullptr;
		checkRun.chosenReplacement = "the";
		checkRun.waitingForUser = 0;
	};
	RunSession();
	EXPECT_EQ(sQuestions.size(), 1u);
	ASSERT_EQ(CapturedAlerts().size(), 1u);
	EXPECT_NE(CapturedAlerts()[0].find("has quit"), std::string::npos) << CapturedAlerts()[0];
}

TEST_F(TextportSessionTest, ClientThatNeverAnswersEndsTheSessionWithinTheBound)
{
	SetTextportReplyBound(200000);
	StartClient({"teh cat"}, ScriptedTextClient::NEVER_ANSWER);
	RunSession();
	EXPECT_TRUE(sQuestions.empty());
	ASSERT_EQ(CapturedAlerts().size(), 1u);
	EXPECT_EQ(CapturedAlerts()[0], "\"textport_tests\" did not answer, so the check of its text has ended.");
	// Only the first request went, and the client is told the session ended.
	EXPECT_EQ(client->Log(), (std::vector<std::string>{"Size", "TPtp"}));
}

// A whole session with a client in another process: the demo editor, in its
// scripted mode, finds this process as a server by the query, sends the
// batch with its body and subject, and writes down every request its text
// views answer; this process checks both texts.
TEST_F(TextportSessionTest, DemoEditorInAnotherProcessIsCheckedInPlace)
{
	const std::string program = std::string(LXQ_BINARY_DIR) + "/bin/textport-demo";
	pid_t demo = -1;
	const int output = SpawnWithOutput({program, "--script"}, &demo, {"KIT_DISPLAY=offscreen"});
	ASSERT_GE(output, 0) << program;
	// Whatever fails below, the demo does not outlive the test.
	struct Reaper {
		pid_t& pid;
		~Reaper()
		{
			if (pid > 0) {
				kill(pid, SIGKILL);
				waitpid(pid, nullptr, 0);
			}
		}
	} reaper{demo};
	sReplacements = {{"Teh", "The"}, {"teh", "the"}, {"subjct", "subject"}};

	RunApplicationLoop();

	// The demo writes its texts and quits once it has 'TPtp'.
	std::string log;
	char buffer[4096];
	for (;;) {
		pollfd wait = {output, POLLIN, 0};
		ASSERT_EQ(poll(&wait, 1, 20000), 1) << "the demo did not finish:\n" << log;
		const ssize_t got = read(output, buffer, sizeof(buffer));
		if (got <= 0)
			break;
		log.append(buffer, size_t(got));
	}
	close(output);
	int status = -1;
	waitpid(demo, &status, 0);
	demo = -1;
	EXPECT_EQ(WEXITSTATUS(status), 0) << log;
	for (const char* line : {"menu Check Spelling\n", "sent Btch\n", "BodyText get Size\n", "BodyText get Text 0 23\n",
			 "BodyText set BackgroundHilite 23 3 on\n", "BodyText set Text 23 3\n", "BodyText set Text 20 3 \"The\"\n",
			 "SubjectText set Text 6 6\n", "SubjectText set Text 0 7 \"subject\"\n", "ended\n",
			 "subject The subject\n", "body The cat sat on the mat.\n"})
		EXPECT_NE(log.find(line), std::string::npos) << line << "in:\n" << log;
	EXPECT_TRUE(CapturedAlerts().empty());
}

} // namespace
