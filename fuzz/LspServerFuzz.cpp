// Feeds arbitrary bytes to the language server as a client's stream:
// frames cut by LspFrameReader, each body dispatched, diagnostics published
// after every frame. An initialize message goes first so that documents,
// changes, code actions and commands are reached; the dictionary is a tiny
// one built once in a temporary folder, and clients may not choose another.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "checking/CheckRun.h"
#include "checking/OptionFlags.h"
#include "dictionary/DictBuilder.h"
#include "dictionary/DictStore.h"
#include "kit/app/ProgramAlert.h"
#include "kit/support/Autolock.h"
#include "tools/lxq/LspFrames.h"
#include "tools/lxq/LspServer.h"

namespace {

char sFolder[] = "/tmp/lxq-lsp-fuzz-XXXXXX";
std::string sPath;

void RemoveTinyDictionary()
{
	BAutolock lock(DictStoreLock);
	DictClose();
	unlink(sPath.c_str());
	rmdir(sFolder);
}

bool BuildTinyDictionary()
{
	SetAlertFunction([](const char*) {});
	if (mkdtemp(sFolder) == nullptr)
		abort();
	sPath = std::string(sFolder) + "/tiny.lxqd";
	atexit(RemoveTinyDictionary);
	std::vector<std::string> words = {"a", "an", "and", "apple", "brown", "fox", "the", "word", "don't"};
	DictBuildResult result;
	std::string message;
	BAutolock lock(DictStoreLock);
	if (BuildDictionaryFile(sPath.c_str(), words, &result, &message) != B_OK)
		abort();
	InitCheckEngine();
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static bool ready = BuildTinyDictionary();
	(void)ready;
	options = OptionFlags();
	LspServer::Setup setup;
	setup.defaultDictionary = sPath;
	setup.fixedDictionary = true;
	size_t sent = 0;
	LspServer server(setup, [&sent](const std::string& body) { sent += body.size(); });
	LspFrameReader reader;
	reader.Append(LspFrame(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{}}})"));
	reader.Append(std::string_view(reinterpret_cast<const char*>(data), size));
	std::string body;
	for (LspFrameReader::Result r; (r = reader.Next(&body)) != LspFrameReader::FRAME_NEEDS_MORE && !server.Exited();) {
		if (r == LspFrameReader::FRAME_BODY)
			server.Receive(body);
		else
			server.ReceiveDamaged(body);
		server.Publish();
	}
	return 0;
}
