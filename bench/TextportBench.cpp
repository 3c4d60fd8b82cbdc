// Textport between two processes. The client is a child process whose text
// answers scripting requests as a text view does (the scripted client of the
// tests); this process is the server.
//   BM_ScriptingRoundTripBetweenProcesses  one "Size" request and its reply
//   BM_CheckOf100WordsWithTenReplacements   a whole session: the batch, the
//       text read, each of ten misspelled words highlighted and replaced in
//       the client, the run back at rest (the user answers at once)

#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/LexiquetteApp.h"
#include "checking/BlockText.h"
#include "checking/CheckRun.h"
#include "checking/ProblemPresenter.h"
#include "dictionary/DictBuilder.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictStore.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/ProgramAlert.h"
#include "kit/app/RosterFolder.h"
#include "kit/support/Autolock.h"
#include "tests/textport/ScriptedTextClient.h"
#include "textport/TextportProtocol.h"
#include "textport/TextportSession.h"

namespace {

// A client process with one text; its target is read from a pipe.
class ClientProcess {
public:
	explicit ClientProcess(const std::string& text)
	{
		int ready[2];
		if (pipe(ready) != 0)
			return;
		fPid = fork();
		if (fPid == 0) {
			close(ready[0]);
			BApplication app("application/x-vnd.lxq-bench-client");
			auto* client = new ScriptedTextClient();
			ScriptedText* handler = client->AddText(text);
			client->Run();
			const int32 tokens[3] = {int32(getpid()), client->Token(), handler->Token()};
			(void)!write(ready[1], tokens, sizeof(tokens));
			app.Run();
			_exit(0);
		}
		close(ready[1]);
		int32 tokens[3] = {-1, -1, -1};
		if (read(ready[0], tokens, sizeof(tokens)) == ssize_t(sizeof(tokens))) {
			fTarget.SetTo(tokens[0], tokens[1], tokens[2], false);
			// Held to the client's process, as a session holds its targets.
			fTarget.SetTargetStart(process_start_time(tokens[0]));
		}
		close(ready[0]);
	}
	~ClientProcess()
	{
		if (fPid > 0) {
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
		}
	}
	const BMessenger& Target() const { return fTarget; }

private:
	pid_t fPid = -1;
	BMessenger fTarget;
};

void BM_ScriptingRoundTripBetweenProcesses(benchmark::State& state)
{
	ClientProcess client("Teh cat sat on teh mat.");
	BApplication app("application/x-vnd.lxq-bench-server");
	for (auto _ : state) {
		BMessage request(B_GET_PROPERTY);
		request.AddSpecifier("Size");
		BMessage reply;
		if (client.Target().SendMessage(&request, &reply, 5000000, 5000000) != B_OK) {
			state.SkipWithError("the client did not answer");
			break;
		}
	}
}
BENCHMARK(BM_ScriptingRoundTripBetweenProcesses)->Unit(benchmark::kMicrosecond);

void ReplaceEveryQuestion(const ProblemDecision& decision)
{
	TextportSession* session = CurrentTextportSession();
	if (session != nullptr && clientCanHighlight)
		session->HighlightInClient(currentBlockText + decision.start, currentBlockText + decision.end, currentBlockText);
	checkRun.chosenReplacement = "the";
	checkRun.waitingForUser = 0;
}

void Ignore(const char*) {}

void BM_CheckOf100WordsWithTenReplacements(benchmark::State& state)
{
	const std::vector<std::string> words = {"cat", "sat", "on", "mat", "and", "dog", "ran", "far", "away"};
	std::string text;
	for (int i = 0; i < 100; i++) {
		text += i % 10 == 5 ? "teh" : words[size_t(i) % words.size()];
		text += i % 10 == 9 ? ". " : " ";
	}
	// The client's text is forked off before this process has any thread.
	ClientProcess client(text);

	char folder[] = "/tmp/textport-bench-XXXXXX";
	if (mkdtemp(folder) == nullptr) {
		state.SkipWithError("no temporary folder");
		return;
	}
	setenv("XDG_CONFIG_HOME", folder, 1);
	setenv("XDG_DATA_HOME", folder, 1);
	std::vector<std::string> dictionary = words;
	dictionary.push_back("the");
	DictBuildResult built;
	std::string message;
	{
		BAutolock lock(DictStoreLock);
		BuildDictionaryFile((std::string(folder) + "/Bench.lxqd").c_str(), dictionary, &built, &message);
	}
	SetDictProgramFolder(folder);
	SetAlertFunction(Ignore);
	auto* app = new LexiquetteApp(kAppSignature);
	app->ReadyToRun();
	SetProblemShowHook(ReplaceEveryQuestion);

	BMessage batch(MSG_TEXTPORT_BATCH);
	batch.AddInt32("Index", 0);
	batch.AddMessenger("Target", client.Target());
	for (auto _ : state) {
		app->MessageReceived(&batch);
		int pulses = 0;
		while ((app->Session() != nullptr || app->GetRunState() != 0) && pulses++ < 10000)
			app->Pulse();
		state.PauseTiming();
		// The client's text goes back to the misspelled one.
		BMessage size(B_GET_PROPERTY);
		size.AddSpecifier("Size");
		BMessage reply;
		client.Target().SendMessage(&size, &reply, 5000000, 5000000);
		int32 length = 0;
		reply.FindInt32("result", &length);
		for (BMessage request : {BMessage(B_SET_PROPERTY), BMessage(B_SET_PROPERTY)}) {
			BMessage specifier(B_REVERSE_RANGE_SPECIFIER);
			specifier.AddString("property", "Text");
			specifier.AddInt32("index", length);
			specifier.AddInt32("range", length);
			request.AddSpecifier(&specifier);
			if (length == 0)
				request.AddString("data", text);
			client.Target().SendMessage(&request, &reply, 5000000, 5000000);
			length = 0;
		}
		state.ResumeTiming();
	}
	SetProblemShowHook(nullptr);
	delete app;
	{
		BAutolock lock(DictStoreLock);
		DictClose();
	}
	SetDictProgramFolder(nullptr);
	std::string remove = std::string("rm -rf '") + folder + "'";
	(void)!system(remove.c_str());
}
BENCHMARK(BM_CheckOf100WordsWithTenReplacements)->Unit(benchmark::kMillisecond);

} // namespace
