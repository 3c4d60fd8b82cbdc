// Language server figures on the bundled dictionary: from the opening of a
// 1 MB text to its diagnostics, from a one-character change in the middle of
// it to the new diagnostics, and the memory with ten documents of 1 MB open:
// resident at the end and at its peak while they were opened and checked
// (the whole benchmark process, and apart what the documents added to the
// initialized server). The texts are words of the bundled word
// list with a fixed seed, about 2% of them misspelled, in lines of about 72
// characters and paragraphs of 100 words. The dictionary is the build's
// bundled one, or the file named by $LXQ_DICTIONARY.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "checking/CheckRun.h"
#include "checking/OptionFlags.h"
#include "kit/app/ProgramAlert.h"
#include "tools/lxq/LspServer.h"

using json = nlohmann::json;

namespace {

std::string DictionaryPath()
{
	const char* chosen = getenv("LXQ_DICTIONARY");
	if (chosen != nullptr && chosen[0] != '\0')
		return chosen;
	return std::string(LXQ_BINARY_DIR) + "/bin/English (American).lxqd";
}

const std::vector<std::string>& Words()
{
	static const std::vector<std::string> words = [] {
		std::vector<std::string> read;
		std::ifstream in(LXQ_WORD_LIST);
		for (std::string line; std::getline(in, line);) {
			if (!line.empty() && line.find('\'') == std::string::npos)
				read.push_back(line);
		}
		if (read.empty()) {
			fprintf(stderr, "no words in %s\n", LXQ_WORD_LIST);
			exit(1);
		}
		return read;
	}();
	return words;
}

// About `bytes` of text, different for each seed.
std::string MakeText(size_t bytes, unsigned seed)
{
	const std::vector<std::string>& words = Words();
	std::mt19937 random(seed);
	std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
	std::uniform_int_distribution<int> percent(0, 99);
	std::string text;
	size_t lineLength = 0;
	int inParagraph = 0;
	while (text.size() < bytes) {
		std::string word = words[pick(random)];
		// Two letters swapped, never the bytes of a character.
		if (percent(random) < 2 && word.size() > 3 && uint8_t(word[1]) < 0x80 && uint8_t(word[2]) < 0x80)
			std::swap(word[1], word[2]);
		if (inParagraph == 0 && word[0] >= 'a' && word[0] <= 'z')
			word[0] = char(word[0] - 32);
		text += word;
		lineLength += word.size();
		if (++inParagraph == 100) {
			text += ".\n\n";
			inParagraph = 0;
			lineLength = 0;
		} else if (lineLength > 72) {
			text += '\n';
			lineLength = 0;
		} else {
			text += ' ';
			lineLength++;
		}
	}
	return text;
}

struct Client {
	Client()
	{
		static bool ready = [] {
			SetAlertFunction([](const char*) {});
			// As lxq lsp runs.
			LspServer::MapLargeBlocks();
			InitCheckEngine();
			return true;
		}();
		(void)ready;
		options = OptionFlags();
		LspServer::Setup setup;
		setup.defaultDictionary = DictionaryPath();
		setup.fixedDictionary = true;
		server = std::make_unique<LspServer>(setup, [this](const std::string& body) { sent += body.size(); });
		Send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", {{"capabilities", json::object()}}}});
	}

	void Send(const json& message) { server->Receive(message.dump()); }

	static std::string OpenMessage(const std::string& uri, const std::string& text)
	{
		return json({{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
			{"params", {{"textDocument", {{"uri", uri}, {"languageId", "plaintext"}, {"version", 1}, {"text", text}}}}}})
			.dump();
	}

	void Open(const std::string& uri, const std::string& text) { server->Receive(OpenMessage(uri, text)); }

	void Change(const std::string& uri, int line, int from, int to, const char* text)
	{
		json range = {{"start", {{"line", line}, {"character", from}}}, {"end", {{"line", line}, {"character", to}}}};
		Send({{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"},
			{"params", {{"textDocument", {{"uri", uri}, {"version", 2}}}, {"contentChanges", {{{"range", range}, {"text", text}}}}}}});
	}

	std::unique_ptr<LspServer> server;
	size_t sent = 0;
};

// A figure of /proc/self/status: "VmRSS:" (resident now) or "VmHWM:"
// (resident at its peak).
size_t StatusKilobytes(const char* name)
{
	std::ifstream status("/proc/self/status");
	for (std::string line; std::getline(status, line);) {
		if (line.rfind(name, 0) == 0)
			return size_t(strtoull(line.c_str() + strlen(name), nullptr, 10));
	}
	return 0;
}

// Starts the peak over from the resident memory now.
bool ResetPeak()
{
	std::ofstream clear("/proc/self/clear_refs");
	clear << "5";
	clear.flush();
	return bool(clear);
}

void BM_OpenMegabyteToDiagnostics(benchmark::State& state)
{
	const std::string text = MakeText(1 << 20, 1);
	for (auto _ : state) {
		state.PauseTiming();
		Client client;
		state.ResumeTiming();
		client.Open("file:///big.txt", text);
		client.server->Publish();
		benchmark::DoNotOptimize(client.sent);
		state.PauseTiming();
		client.server.reset();
		state.ResumeTiming();
	}
}

void BM_KeystrokeToDiagnostics(benchmark::State& state)
{
	Client client;
	const std::string text = MakeText(1 << 20, 1);
	client.Open("file:///big.txt", text);
	client.server->Publish();
	bool typed = false;
	for (auto _ : state) {
		// A letter typed into the middle of a line in the middle, then taken out.
		if (typed)
			client.Change("file:///big.txt", 7000, 10, 11, "");
		else
			client.Change("file:///big.txt", 7000, 10, 10, "x");
		typed = !typed;
		client.server->Publish();
	}
	benchmark::DoNotOptimize(client.sent);
}

void BM_TenDocumentsMemory(benchmark::State& state)
{
	// The messages as a client sends them, made before the server starts.
	std::vector<std::string> messages;
	for (unsigned i = 0; i < 10; i++)
		messages.push_back(Client::OpenMessage("file:///doc" + std::to_string(i) + ".txt", MakeText(1 << 20, 100 + i)));
	for (auto _ : state) {
		Client client;
		const size_t before = StatusKilobytes("VmRSS:");
		const bool peakKnown = ResetPeak();
		for (const std::string& message : messages) {
			client.server->Receive(message);
			client.server->Publish();
		}
		const size_t after = StatusKilobytes("VmRSS:");
		const size_t peak = StatusKilobytes("VmHWM:");
		// The whole process (the benchmark's word list and messages
		// included), and what the documents added to the initialized server.
		state.counters["resident_MB"] = double(after) / 1024.0;
		state.counters["documents_MB"] = double(after - std::min(before, after)) / 1024.0;
		if (peakKnown) {
			state.counters["peak_MB"] = double(peak) / 1024.0;
			state.counters["documents_peak_MB"] = double(peak - std::min(before, peak)) / 1024.0;
		}
	}
}

} // namespace

// The memory first, before the large texts have grown the heap.
BENCHMARK(BM_TenDocumentsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenMegabyteToDiagnostics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeToDiagnostics)->Unit(benchmark::kMillisecond);
