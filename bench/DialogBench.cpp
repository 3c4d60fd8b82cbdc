// The spelling dialog with the whole program behind it, on the offscreen
// display, with a copy of the bundled dictionary: from a decision (Replace)
// to the next problem drawn, and the memory the program holds with the
// dialog up, the dictionary open and a problem shown. The decision's time
// includes the check run's pulses (every 10 ms) that apply it and present
// the next problem, and the guess list filled for that problem.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/LexiquetteApp.h"
#include "checking/CheckRun.h"
#include "dialog/AskUserWindow.h"
#include "dialog/DialogMessages.h"
#include "dictionary/DictHooks.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Application.h"
#include "kit/app/Clipboard.h"
#include "kit/app/Message.h"
#include "kit/kernel/OS.h"
#include "kit/testing/TestDriver.h"

namespace {

const bool sOffscreen = [] {
	setenv("KIT_DISPLAY", "offscreen", 1);
	return true;
}();

char sProgramName[] = "lexiquette";
char* sArgv[] = {sProgramName, nullptr};

// Resident memory of the process in bytes.
double ResidentBytes()
{
	long pages = 0;
	long resident = 0;
	FILE* statm = fopen("/proc/self/statm", "r");
	if (statm == nullptr)
		return 0;
	if (fscanf(statm, "%ld %ld", &pages, &resident) != 2)
		resident = 0;
	fclose(statm);
	return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// The program, once for the whole run.
struct Program {
	std::string folder;
	std::thread loop;
	BWindow* window = nullptr;
	double residentBefore = 0;
	double residentShown = 0;
	bool ok = false;

	Program()
	{
		char pattern[] = "/tmp/lxq-dialog-bench-XXXXXX";
		if (mkdtemp(pattern) == nullptr)
			return;
		folder = pattern;
		std::error_code error;
		std::filesystem::copy_file(std::string(LXQ_PROGRAM_FOLDER) + "/English (American).lxqd",
			folder + "/English (American).lxqd", error);
		if (error)
			return;
		setenv("HOME", folder.c_str(), 1);
		setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
		setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
		SetDictProgramFolder(folder.c_str());
		BApplication::SetCommandLineArgs(1, sArgv);
		residentBefore = ResidentBytes();
		loop = std::thread([] {
			LexiquetteApp* app = new LexiquetteApp(kAppSignature);
			if (app->InitStatus() == 0)
				app->Run();
			delete app;
		});
		TestDriver driver(20000000);
		window = driver.WaitForWindow("Lexiquette");
		ok = window != nullptr && driver.Sync(window);
	}

	~Program()
	{
		if (loop.joinable()) {
			be_app_messenger.SendMessage(B_QUIT_REQUESTED);
			loop.join();
		}
		std::error_code ignored;
		std::filesystem::remove_all(folder, ignored);
	}

	// Starts a clipboard check of many problems.
	void StartCheck()
	{
		std::string text;
		for (int i = 0; i < 300; i++)
			text += "Teh quick brwon fox jumps ovr the lazzy dog. ";
		BClipboard clipboard("system");
		if (!clipboard.Lock())
			return;
		clipboard.Clear();
		clipboard.Data()->AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size()), false);
		clipboard.Commit();
		clipboard.Unlock();
		window->PostMessage(MSG_CHECK_CLIPBOARD);
		TestDriver().Sync(window); // the request is made
	}

	// Done, and the run back at rest.
	void StopCheck()
	{
		window->PostMessage(MSG_DONE);
		LexiquetteApp* app = GetLexiquetteApp();
		const bigtime_t deadline = system_time() + 20000000;
		while (system_time() < deadline && !(app->GetRunState() == 0 && checkRun.clipboardCheckRequested == 0))
			snooze(1000);
	}

	// Waits until the run shows a problem and the dialog has drawn it.
	bool WaitForProblem()
	{
		LexiquetteApp* app = GetLexiquetteApp();
		const bigtime_t deadline = system_time() + 20000000;
		while (!(app->GetRunState() == 5 && checkRun.waitingForUser != 0)) {
			if (system_time() > deadline || (app->GetRunState() == 0 && checkRun.clipboardCheckRequested == 0))
				return false;
			snooze(100);
		}
		return TestDriver().Sync(window);
	}
};

Program& TheProgram()
{
	static Program program;
	return program;
}

void BM_ReplaceToNextProblemDrawn(benchmark::State& state)
{
	Program& program = TheProgram();
	if (!program.ok) {
		state.SkipWithError("the program did not start with the bundled dictionary");
		return;
	}
	program.StartCheck();
	if (!program.WaitForProblem()) {
		state.SkipWithError("no problem was shown");
		return;
	}
	for (auto _ : state) {
		program.window->PostMessage(MSG_REPLACE);
		if (!program.WaitForProblem()) {
			state.SkipWithError("the run ended before the iterations did");
			break;
		}
	}
	// The rest of the document passes unchanged.
	program.StopCheck();
}
BENCHMARK(BM_ReplaceToNextProblemDrawn)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_DialogMemoryWithTheBundledDictionary(benchmark::State& state)
{
	Program& program = TheProgram();
	if (!program.ok) {
		state.SkipWithError("the program did not start with the bundled dictionary");
		return;
	}
	for (auto _ : state) {
		program.StartCheck();
		if (!program.WaitForProblem()) {
			state.SkipWithError("no problem was shown");
			break;
		}
		program.residentShown = ResidentBytes();
		program.StopCheck();
	}
	state.counters["resident_MB"] = program.residentShown / 1e6;
	state.counters["added_MB"] = (program.residentShown - program.residentBefore) / 1e6;
}
BENCHMARK(BM_DialogMemoryWithTheBundledDictionary)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
