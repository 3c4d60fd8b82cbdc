#include "tools/lxq/LspCommand.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "checking/CheckRun.h"
#include "checking/OptionFlags.h"
#include "dictionary/DictStore.h"
#include "kit/kernel/image.h"
#include "kit/support/Errors.h"
#include "tools/lxq/DictionarySaver.h"
#include "tools/lxq/LspFrames.h"
#include "tools/lxq/LspServer.h"
#include "tools/lxq/ToolAlert.h"
#include "tools/lxq/ToolDictionary.h"

namespace {

void PrintLspUsage(FILE* out)
{
	fprintf(out,
		"usage: lxq lsp [--dict FILE] [--stdio]\n"
		"  a language server on standard input and output for editors\n"
		"  --dict FILE   the dictionary when the editor names none (default: the bundled one)\n"
		"  --stdio       accepted for editors that pass it; standard input and output are used\n");
}

// The room for message bodies kept from one message to the next.
constexpr size_t kKeptBody = 256 << 10;

// Frames written whole, one at a time, by the server's thread and the
// word saver's.
class FrameWriter {
public:
	void Write(const std::string& body)
	{
		const std::string frame = LspFrame(body);
		std::lock_guard<std::mutex> lock(fLock);
		size_t done = 0;
		while (!fBroken && done < frame.size()) {
			const ssize_t wrote = write(STDOUT_FILENO, frame.data() + done, frame.size() - done);
			if (wrote < 0 && errno == EINTR)
				continue;
			if (wrote <= 0) {
				fprintf(stderr, "lxq: lsp: writing to the client: %s\n", strerror(errno));
				fBroken = true;
				break;
			}
			done += size_t(wrote);
		}
	}

	bool Broken()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fBroken;
	}

private:
	std::mutex fLock;
	bool fBroken = false;
};

bool InputWaiting(int timeout)
{
	pollfd input = {STDIN_FILENO, POLLIN, 0};
	for (;;) {
		const int ready = poll(&input, 1, timeout);
		if (ready < 0 && errno == EINTR)
			continue;
		return ready != 0;
	}
}

// Reads and answers messages until the client's exit or the end of input.
void Serve(LspServer& server, FrameWriter& writer)
{
	LspFrameReader reader;
	std::string body;
	char buffer[1 << 16];
	for (;;) {
		for (;;) {
			const LspFrameReader::Result result = reader.Next(&body);
			if (result == LspFrameReader::FRAME_NEEDS_MORE)
				break;
			if (result == LspFrameReader::FRAME_BODY)
				server.Receive(body);
			else
				server.ReceiveDamaged(body);
			// A document's text is not kept twice.
			if (body.capacity() > kKeptBody)
				std::string().swap(body);
			if (server.Exited())
				return;
		}
		if (writer.Broken())
			return;
		if (!InputWaiting(0)) {
			server.Publish();
			InputWaiting(-1);
		}
		const ssize_t got = read(STDIN_FILENO, buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
			fprintf(stderr, "lxq: lsp: reading from the client: %s\n", strerror(errno));
		if (got <= 0)
			return;
		reader.Append(std::string_view(buffer, size_t(got)));
	}
}

int Dispatch(int argc, char** argv)
{
	if (argc > 1 && (strcmp(argv[1], "help") == 0 || strcmp(argv[1], "--help") == 0)) {
		PrintLspUsage(stdout);
		return 0;
	}
	LspServer::Setup setup;
	int next = 1;
	while (next < argc) {
		if (strcmp(argv[next], "--stdio") == 0) {
			next++;
		} else if (strcmp(argv[next], "--dict") == 0) {
			if (!ChooseToolDictionary(argc, argv, &next, &setup.defaultDictionary))
				return 2;
		} else {
			fprintf(stderr, "lxq: lsp: unknown argument \"%s\"\n", argv[next]);
			PrintLspUsage(stderr);
			return 2;
		}
	}
	if (setup.defaultDictionary.empty()) {
		int none = argc;
		if (!ChooseToolDictionary(argc, argv, &none, &setup.defaultDictionary))
			return 2;
	}
	LspServer::MapLargeBlocks();
	// A client that goes away shows as a failed write, not a signal.
	signal(SIGPIPE, SIG_IGN);
	options = OptionFlags();
	InitCheckEngine();
	FrameWriter writer;
	char program[MAXPATHLEN];
	if (get_program_image_path(program, sizeof(program)) != B_OK) {
		fprintf(stderr, "lxq: lsp: the program's file cannot be found\n");
		return 2;
	}
	DictionarySaver saver(program, [&writer](const std::string& why) {
		fprintf(stderr, "lxq: lsp: %s\n", why.c_str());
		writer.Write(LspServer::ShowMessage(1, why));
	});
	setup.saveWord = [&saver](const std::string& path, const std::string& word) { saver.Save(path, word); };
	int status = 1;
	{
		LspServer server(setup, [&writer](const std::string& body) { writer.Write(body); });
		Serve(server, writer);
		status = server.ExitStatus();
	}
	saver.Finish();
	DictClose();
	return status;
}

} // namespace

int RunLspCommand(int argc, char** argv)
{
	return RunToolCommand(Dispatch, argc, argv);
}
