// Suggestion figures on the bundled dictionary: GenerateSuggestions over a
// list of common misspellings (bench/data/misspellings.txt), each word timed
// on its own. The counters give the median and the 99th percentile time
// per word in microseconds, and the candidates per word.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchWords.h"
#include "checking/SpellingPass.h"
#include "checking/WordItem.h"
#include "dictionary/DictStore.h"
#include "kit/app/ProgramAlert.h"
#include "kit/support/Autolock.h"
#include "suggestions/GenerateSuggestions.h"
#include "suggestions/GuessCollector.h"

namespace {

void Silent(const char*) {}

void OpenBundledDictionary()
{
	static bool opened = false;
	if (opened)
		return;
	SetAlertFunction(Silent);
	std::string path = std::string(LXQ_PROGRAM_FOLDER) + "/English (American).lxqd";
	if (DictOpenFile(path.c_str(), DICT_READ_ONLY, nullptr) != DICT_OPEN_OK) {
		fprintf(stderr, "cannot open the bundled dictionary %s\n", path.c_str());
		exit(1);
	}
	opened = true;
}

double Percentile(std::vector<double> samples, double fraction)
{
	if (samples.empty())
		return 0;
	std::sort(samples.begin(), samples.end());
	size_t index = size_t(fraction * double(samples.size() - 1) + 0.5);
	return samples[index];
}

void BM_SuggestMisspellings(benchmark::State& state)
{
	BAutolock lock(DictStoreLock);
	OpenBundledDictionary();
	static const std::vector<std::string> words = ReadMacRomanWords(LXQ_MISSPELLINGS);
	std::vector<double> microseconds;
	int64_t candidates = 0;
	for (auto _ : state) {
		for (const std::string& word : words) {
			capitalFlag = (word[0] >= 'A' && word[0] <= 'Z') ? ITEM_CAPITAL : 0;
			GuessCollector guesses;
			auto start = std::chrono::steady_clock::now();
			GenerateSuggestions(word.c_str(), guesses);
			auto end = std::chrono::steady_clock::now();
			microseconds.push_back(std::chrono::duration<double, std::micro>(end - start).count());
			candidates += guesses.CountGuesses();
			benchmark::DoNotOptimize(guesses);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(words.size()));
	state.counters["words"] = double(words.size());
	state.counters["median_us"] = Percentile(microseconds, 0.5);
	state.counters["p99_us"] = Percentile(microseconds, 0.99);
	state.counters["max_us"] = Percentile(microseconds, 1.0);
	state.counters["guesses_per_word"] = double(candidates) / double(microseconds.size());
}
BENCHMARK(BM_SuggestMisspellings)->Unit(benchmark::kMillisecond);

} // namespace
