// The personal word list's answer for one word, as lxq pipe and lxq lsp ask
// it for every misspelled word: a word in capitals that the list does not
// hold (the slowest answer), a capitalised word, and a word found as it
// stands, against lists of 1,000 and 50,000 words.

#include <benchmark/benchmark.h>

#include <string>

#include "tools/lxq/PersonalWords.h"

namespace {

// Words of six letters, all different: "aaaaaa", "baaaaa", ...
PersonalWords ListOf(int64_t count)
{
	PersonalWords list{std::string()};
	for (int64_t i = 0; i < count; i++) {
		std::string word(6, 'a');
		int64_t n = i;
		for (char& c : word) {
			c = char('a' + n % 26);
			n /= 26;
		}
		list.Add(word);
	}
	return list;
}

void BM_CapitalsNotInTheList(benchmark::State& state)
{
	const PersonalWords list = ListOf(state.range(0));
	for (auto _ : state)
		benchmark::DoNotOptimize(list.Accepts("QWERTZ"));
}

void BM_CapitalisedWordOfTheList(benchmark::State& state)
{
	const PersonalWords list = ListOf(state.range(0));
	for (auto _ : state)
		benchmark::DoNotOptimize(list.Accepts("Baaaaa"));
}

void BM_WordOfTheList(benchmark::State& state)
{
	const PersonalWords list = ListOf(state.range(0));
	for (auto _ : state)
		benchmark::DoNotOptimize(list.Accepts("baaaaa"));
}

} // namespace

BENCHMARK(BM_CapitalsNotInTheList)->Arg(1000)->Arg(50000);
BENCHMARK(BM_CapitalisedWordOfTheList)->Arg(1000)->Arg(50000);
BENCHMARK(BM_WordOfTheList)->Arg(1000)->Arg(50000);
