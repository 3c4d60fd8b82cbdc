// Checking figures on the bundled dictionary: word extraction alone, and
// extraction with the spelling pass, over a chunk of 8,000 words of English
// text (80 paragraphs of 100 words, about 2% of them misspelled), made from
// the bundled word list with a fixed seed. Reported as words per second.
// The pass runs once without a host, and once with a host that takes the
// status window's messages (the phases and the progress of the checking
// phase), to show what reporting progress costs.
// The dictionary is the build's bundled one, or the file named by
// $LXQ_DICTIONARY.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchWords.h"
#include "checking/CheckRun.h"
#include "checking/CheckRunHost.h"
#include "checking/OptionFlags.h"
#include "checking/SpellingPass.h"
#include "checking/WordExtraction.h"
#include "dictionary/DictMemory.h"
#include "dictionary/DictStore.h"
#include "kit/app/ProgramAlert.h"
#include "kit/support/Autolock.h"

namespace {

constexpr int kParagraphs = 80;
constexpr int kWordsPerParagraph = 100;

struct Text {
	std::vector<std::string> paragraphs;
	int32 words = 0;
};

// Lower-case words of the list that are plain letters (most of running text).
std::vector<std::string> ReadWords()
{
	std::vector<std::string> words = ReadMacRomanWords(LXQ_WORD_LIST);
	std::erase_if(words, [](const std::string& word) {
		return word.find('\'') != std::string::npos && word.size() > 2 && word[word.size() - 2] == '\'';
	});
	return words;
}

Text MakeText()
{
	std::vector<std::string> words = ReadWords();
	if (words.empty()) {
		fprintf(stderr, "no words in %s\n", LXQ_WORD_LIST);
		exit(1);
	}
	std::mt19937 random(20261218);
	std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
	std::uniform_int_distribution<int> percent(0, 99);
	std::uniform_int_distribution<int> sentence(6, 18);
	Text text;
	for (int p = 0; p < kParagraphs; p++) {
		std::string paragraph;
		int untilSentenceEnd = sentence(random);
		bool sentenceStart = true;
		for (int w = 0; w < kWordsPerParagraph; w++) {
			std::string word = words[pick(random)];
			if (percent(random) < 2 && word.size() > 3)
				std::swap(word[1], word[2]); // a typing slip
			if (sentenceStart && word[0] >= 'a' && word[0] <= 'z')
				word[0] = char(word[0] - 32);
			sentenceStart = false;
			paragraph += word;
			if (--untilSentenceEnd == 0 || w == kWordsPerParagraph - 1) {
				paragraph += ".";
				untilSentenceEnd = sentence(random);
				sentenceStart = true;
			} else if (percent(random) < 8) {
				paragraph += ",";
			}
			paragraph += w == kWordsPerParagraph - 1 ? "\n\n" : " ";
		}
		text.paragraphs.push_back(paragraph);
		text.words += kWordsPerParagraph;
	}
	return text;
}

const Text& TheText()
{
	static Text text = MakeText();
	return text;
}

// The bundled dictionary of the build, or $LXQ_DICTIONARY.
std::string BundledDictionaryPath()
{
	const char* chosen = getenv("LXQ_DICTIONARY");
	if (chosen != nullptr && chosen[0] != '\0')
		return chosen;
	return std::string(LXQ_BINARY_DIR) + "/bin/English (American).lxqd";
}

void OpenBundledDictionary()
{
	static bool open = [] {
		SetAlertFunction([](const char*) {});
		BAutolock lock(DictStoreLock);
		std::string path = BundledDictionaryPath();
		if (DictOpenFile(path.c_str(), DICT_READ_ONLY, nullptr) != DICT_OPEN_OK) {
			fprintf(stderr, "cannot open %s\n", path.c_str());
			exit(1);
		}
		return true;
	}();
	(void)open;
}

char* Copy(const std::string& text)
{
	char* block = nullptr;
	int32 size = 0;
	GrowBlock(block, size, int32(text.size()) + 1);
	memcpy(block, text.data(), text.size());
	return block;
}

void ExtractChunk(const Text& text)
{
	readingChunk = 1;
	int16 block = 1;
	for (const std::string& paragraph : text.paragraphs)
		ExtractBlockWords(Copy(paragraph), block++);
	readingChunk = 0;
}

void BM_Extraction(benchmark::State& state)
{
	const Text& text = TheText();
	options = OptionFlags();
	for (auto _ : state) {
		ExtractChunk(text);
		benchmark::DoNotOptimize(itemCount);
		ReleaseKeptBlocks();
		itemCount = 0;
	}
	ReleaseItemTable();
	state.counters["words/s"] = benchmark::Counter(double(text.words), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ExtractionAndSpellingPass(benchmark::State& state)
{
	const Text& text = TheText();
	OpenBundledDictionary();
	options = OptionFlags();
	BAutolock lock(DictStoreLock);
	int32 problems = 0;
	for (auto _ : state) {
		ExtractChunk(text);
		SpellingPass();
		problems = checkRun.problemCount;
	}
	ReleaseItemTable();
	state.counters["words/s"] = benchmark::Counter(double(text.words), benchmark::Counter::kIsIterationInvariantRate);
	state.counters["problems"] = double(problems);
}

// A host that only counts the status window's messages.
class StatusCountingHost : public CheckRunHost {
public:
	int16 GetRunState() override { return 0; }
	void SetRunState(int16) override {}
	int16 ReadBlock(int16) override { return 0; }
	void WriteBackBlock() override {}
	void PassBlock() override {}
	void PassRestOfDocument() override {}
	void CloseDocument() override {}
	void EndTextportSession() override {}
	void PostToDialog(uint32) override {}
	void OpenStatusWindow() override {}
	void PostStatusText(const char*) override { texts++; }
	void CloseStatusWindow() override {}
	void PostStatusProgress(int64, int64) override { progress++; }

	int64 texts = 0;
	int64 progress = 0;
};

void BM_ExtractionAndSpellingPassWithStatus(benchmark::State& state)
{
	const Text& text = TheText();
	OpenBundledDictionary();
	options = OptionFlags();
	StatusCountingHost host;
	SetCheckRunHost(&host);
	BAutolock lock(DictStoreLock);
	for (auto _ : state) {
		ExtractChunk(text);
		SpellingPass();
	}
	SetCheckRunHost(nullptr);
	ReleaseItemTable();
	state.counters["words/s"] = benchmark::Counter(double(text.words), benchmark::Counter::kIsIterationInvariantRate);
	state.counters["progress/pass"] = double(host.progress) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_Extraction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractionAndSpellingPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractionAndSpellingPassWithStatus)->Unit(benchmark::kMillisecond);
