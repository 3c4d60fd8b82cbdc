// Feeds arbitrary bytes to the language server as a client's stream:
// frames cut by LspFrameReader, each body dispatched, diagnostics published
// after every frame. An initialize message goes first so that documents,
// changes, code actions and commands are reached; the dictionary is a tiny
// one built once in a temporary folder, and clients may not choose another.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "checking/CheckRun.h"
#include "checking/OptionFlags.h"
#include "dictionary/DictStore.h"
#include "fuzz/FuzzDictionary.h"
#include "kit/support/Autolock.h"
#include "tools/lxq/LspFrames.h"
#include "tools/lxq/LspServer.h"

namespace {

std::string sPath;

bool BuildTinyDictionary()
{
	sPath = MakeFuzzDictionary("lsp-fuzz", {"a", "an", "and", "apple", "brown", "fox", "the", "word", "don't"});
	BAutolock lock(DictStoreLock);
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
	setup.log = [](const std::string&) {};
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
