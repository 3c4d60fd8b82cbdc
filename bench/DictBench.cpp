// Dictionary store figures on the bundled word list: lookups in dictionary
// and in random order, opening the dictionary, adding 10,000 words and
// saving.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

struct Fixture {
	std::string path;
	std::vector<std::string> dictionaryOrder;
	std::vector<std::string> randomOrder;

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
