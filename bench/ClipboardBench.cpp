// The system clipboard on Xvfb: the time from another program (xclip)
// taking the CLIPBOARD with 1 MB of text to that text being read through
// BClipboard (INCR steps). Reports an error when Xvfb or xclip cannot run.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

#include "kit/app/Clipboard.h"
#include "kit/interface/display/X11Clipboard.h"
#include "tests/kit/interface/XvfbServer.h"

namespace {

size_t ClipboardSize()
{
	if (!be_clipboard->Lock())
		return 0;
	const void* data = nullptr;
	ssize_t length = 0;
	if (be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &length) != B_OK)
		length = 0;
	be_clipboard->Unlock();
	return size_t(length);
}

void BM_ClipboardRead1MBFromAnotherProgram(benchmark::State& state)
{
	XvfbServer server;
	if (RunCommand("command -v xclip >/dev/null && echo yes") != "yes\n" || !server.Start()) {
		state.SkipWithError("Xvfb or xclip cannot run");
		return;
	}
	setenv("DISPLAY", server.Display().c_str(), 1);
	SystemClipboard::Install(X11Clipboard::Connect());
	std::string text;
	while (text.size() < 1024 * 1024)
		text += "r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC of a line\n";
	const std::string file = "/tmp/clipboard-bench-" + std::to_string(getpid()) + ".txt";
	FILE* out = fopen(file.c_str(), "wb");
	fwrite(text.data(), 1, text.size(), out);
	fclose(out);

	ClipboardWatch watch(server.Display());
	if (!watch.Valid()) {
		state.SkipWithError("the X server has no XFixes");
		return;
	}

	for (auto _ : state) {
		const uint32_t before = watch.Owner();
		Child owner;
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		owner.Start({"xclip", "-quiet", "-selection", "clipboard", "-i", file}, {"DISPLAY=" + server.Display()},
			&actions);
		posix_spawn_file_actions_destroy(&actions);
		// xclip has the selection once it is the owner: timing starts there.
		if (!watch.WaitForOwnerOtherThan(before)) {
			state.SkipWithError("xclip did not take the clipboard");
			break;
		}
		bigtime_t start = system_time();
		size_t size = 0;
		while ((size = ClipboardSize()) != text.size() && system_time() - start < kBound) {
		}
		const bigtime_t elapsed = system_time() - start;
		if (size != text.size()) {
			state.SkipWithError("the text was not read");
			break;
		}
		state.SetIterationTime(double(elapsed) / 1e6);
	}
	unlink(file.c_str());
	SystemClipboard::Install(nullptr);
}
BENCHMARK(BM_ClipboardRead1MBFromAnotherProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
