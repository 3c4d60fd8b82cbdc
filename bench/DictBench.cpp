// Dictionary store figures on the bundled word list: lookups in dictionary
// order, in random order and in the order of a running text, opening the
// dictionary, adding 10,000 words and saving.
//
// The running text is bench/make_text.py's (1 MB, the same bytes on every
// run; its words taken as they stand, capitals, slips and possessives
// included), or the file named by $LXQ_BENCH_TEXT.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/BenchWords.h"
#include "dictionary/DictBuilder.h"
#include "dictionary/DictStore.h"
#include "kit/app/ProgramAlert.h"

namespace {

void Silent(const char*) {}

// The words of a text in text order: each run of ASCII letters and
// apostrophes, in Mac Roman.
std::vector<std::string> TextWords()
{
	std::string path;
	if (const char* given = getenv("LXQ_BENCH_TEXT")) {
		path = given;
	} else {
		path = "/tmp/lxq-bench-text-" + std::to_string(getpid()) + ".txt";
		std::string command = std::string("python3 ") + LXQ_MAKE_TEXT + " " + LXQ_WORD_LIST + " " + LXQ_MISSPELLINGS
			+ " " + path + " 1000000";
		if (system(command.c_str()) != 0) {
			fprintf(stderr, "cannot make the benchmark text: %s\n", command.c_str());
			exit(1);
		}
	}
	std::ifstream in(path, std::ios::binary);
	std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	if (getenv("LXQ_BENCH_TEXT") == nullptr)
		std::filesystem::remove(path);
	std::vector<std::string> words;
	std::string word;
	auto isWordByte = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\''; };
	for (size_t i = 0; i <= text.size(); i++) {
		if (i < text.size() && isWordByte(text[i])) {
			word += text[i];
		} else if (!word.empty()) {
			words.push_back(word);
			word.clear();
		}
	}
	if (words.empty()) {
		fprintf(stderr, "no words in the benchmark text %s\n", path.c_str());
		exit(1);
	}
	return words;
}

struct Fixture {
	std::string path;
	std::vector<std::string> dictionaryOrder;
	std::vector<std::string> randomOrder;
	std::vector<std::string> textOrder;

	Fixture()
	{
		SetAlertFunction(Silent);
		path = "/tmp/lxq-bench-" + std::to_string(getpid()) + ".lxqd";
		std::vector<std::string> words = ReadMacRomanWords(LXQ_WORD_LIST);
		DictBuildResult result;
		std::string message;
		if (BuildDictionaryFile(path.c_str(), words, &result, &message) != B_OK) {
			fprintf(stderr, "cannot build the benchmark dictionary: %s\n", message.c_str());
			exit(1);
		}
		DictOpenFile(path.c_str(), DICT_READ_ONLY, nullptr);
		DictForEachWord([this](const char* word) {
			dictionaryOrder.push_back(word);
			return true;
		});
		DictClose();
		randomOrder = dictionaryOrder;
		std::shuffle(randomOrder.begin(), randomOrder.end(), std::mt19937(42));
		textOrder = TextWords();
	}

	~Fixture() { std::filesystem::remove(path); }
};

Fixture& Shared()
{
	static Fixture fixture;
	return fixture;
}

void LookupAll(benchmark::State& state, const std::vector<std::string>& words)
{
	DictOpenFile(Shared().path.c_str(), DICT_READ_ONLY, nullptr);
	int64_t found = 0;
	for (auto _ : state) {
		for (const std::string& word : words) {
			int32 pos;
			found += DictLookup(word.c_str(), pos);
		}
	}
	benchmark::DoNotOptimize(found);
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(words.size()));
	DictClose();
}

void BM_LookupDictionaryOrder(benchmark::State& state)
{
	LookupAll(state, Shared().dictionaryOrder);
}
BENCHMARK(BM_LookupDictionaryOrder)->Unit(benchmark::kMillisecond);

void BM_LookupRandomOrder(benchmark::State& state)
{
	LookupAll(state, Shared().randomOrder);
}
BENCHMARK(BM_LookupRandomOrder)->Unit(benchmark::kMillisecond);

void BM_LookupTextOrder(benchmark::State& state)
{
	LookupAll(state, Shared().textOrder);
}
BENCHMARK(BM_LookupTextOrder)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& state)
{
	const std::string& path = Shared().path;
	for (auto _ : state) {
		DictOpenFile(path.c_str(), DICT_READ_WRITE, nullptr);
		DictClose();
	}
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_Add10000AndSave(benchmark::State& state)
{
	const Fixture& fixture = Shared();
	std::string copy = fixture.path + ".add";
	std::vector<std::string> added;
	for (size_t i = 0; added.size() < 10000; i += 17)
		added.push_back(fixture.randomOrder[i % fixture.randomOrder.size()] + "qz");
	for (auto _ : state) {
		state.PauseTiming();
		std::filesystem::copy_file(fixture.path, copy, std::filesystem::copy_options::overwrite_existing);
		state.ResumeTiming();
		DictOpenFile(copy.c_str(), DICT_READ_WRITE, nullptr);
		for (const std::string& word : added)
			DictAddWord(word.c_str());
		DictClose();
	}
	std::filesystem::remove(copy);
}
BENCHMARK(BM_Add10000AndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
