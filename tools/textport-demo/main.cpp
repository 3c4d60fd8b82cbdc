// textport-demo: a small editor that has its texts checked in place by a
// Textport server (Edit > Check Spelling), on X11 (DISPLAY) or offscreen
// (KIT_DISPLAY=offscreen).
//
//   textport-demo [--subject TEXT] [--body TEXT] [--script | --report]
//
// With --report it writes every request its text views get to standard
// output, and the texts when a session has ended. With --script it also
// chooses the first server itself (only one that runs: it starts none) and
// quits once the session has ended
// (exit status 0; 1 when no server was found; 3 when the session has not
// ended within kScriptBound, so that a test never waits for it for ever).

#include <cstdio>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/interface/display/DisplayBackend.h"
#include "tools/textport-demo/DemoEditorWindow.h"

namespace {

constexpr auto kScriptBound = std::chrono::seconds(60);

class DemoApp : public BApplication {
public:
	DemoApp(std::string subject, std::string body, bool script, bool report)
		: BApplication("application/x-vnd.lxq-textport-demo"), fSubject(std::move(subject)), fBody(std::move(body)),
		  fScript(script), fReport(report || script)
	{
	}

	void ReadyToRun() override
	{
		auto* window = new DemoEditorWindow(fSubject, fBody, fReport ? stdout : nullptr, fScript);
		fWindow = BMessenger(window);
		window->Show();
		if (!fScript)
			return;
		if (window->Servers().empty()) {
			fResult = 1;
			PostMessage(B_QUIT_REQUESTED);
			return;
		}
		BMessage check(DemoEditorWindow::kMsgCheckWithServer);
		check.AddInt32("server", 0);
		window->PostMessage(&check);
	}

	bool QuitRequested() override
	{
		// The window's thread must be done before the program ends: drawing
		// after main returned would use what the exit has freed. Quit waits
		// for it; a window that has quit by itself is no longer locked.
		if (!fWindow.LockTarget())
			return true;
		BLooper* looper = nullptr;
		fWindow.Target(&looper);
		if (looper != nullptr)
			looper->Quit();
		return true;
	}

	int Result() const { return fResult; }

private:
	std::string fSubject;
	std::string fBody;
	bool fScript;
	bool fReport;
	BMessenger fWindow;
	int fResult = 0;
};

} // namespace

int main(int argc, char** argv)
{
	std::string subject = "Teh subjct";
	std::string body = "Teh cat sat on teh mat.";
	bool script = false;
	bool report = false;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--subject") == 0 && i + 1 < argc)
			subject = argv[++i];
		else if (strcmp(argv[i], "--body") == 0 && i + 1 < argc)
			body = argv[++i];
		else if (strcmp(argv[i], "--script") == 0)
			script = true;
		else if (strcmp(argv[i], "--report") == 0)
			report = true;
		else {
			fprintf(stderr, "usage: textport-demo [--subject TEXT] [--body TEXT] [--script | --report]\n");
			return 2;
		}
	}
	std::string error;
	if (DisplayBackend::Open(&error) == nullptr) {
		fprintf(stderr, "textport-demo: %s\n", error.c_str());
		return 1;
	}
	if (script) {
		std::thread([] {
			std::this_thread::sleep_for(kScriptBound);
			fprintf(stderr, "textport-demo: the session did not end\n");
			_exit(3);
		}).detach();
	}
	DemoApp app(subject, body, script, report);
	if (app.InitCheck() != B_OK)
		return 1;
	app.Run();
	return app.Result();
}
