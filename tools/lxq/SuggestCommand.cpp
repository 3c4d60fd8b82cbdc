#include "tools/lxq/SuggestCommand.h"

#include "tools/lxq/SuggestWord.h"

#include <ctime>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "checking/OptionFlags.h"
#include "checking/SpellingPass.h"
#include "checking/WordItem.h"
#include "dictionary/CharacterTables.h"
#include "dictionary/DictStore.h"
#include "kit/support/MacRoman.h"
#include "suggestions/GuessCollector.h"
#include "suggestions/GuessSearch.h"
#include "suggestions/GuessSink.h"
#include "tools/lxq/CheckCommand.h"
#include "tools/lxq/LineInput.h"
#include "tools/lxq/ToolAlert.h"
#include "tools/lxq/ToolDictionary.h"

namespace {

void PrintSuggestUsage(FILE* out)
{
	fprintf(out,
		"usage: lxq suggest [--dict FILE] [--option NAME=on|off]... [--cpu] [WORD...]\n"
		"  for each word (or each line of input): the word, a tab, then \"*\" when\n"
		"  it is spelled right, or its suggestions separated by \", \"\n"
		"  a word that cannot be checked (a NUL byte, shown as \\0, or a character\n"
		"  outside Mac Roman) gets no suggestions, a note on stderr and exit status 1\n"
		"  --dict FILE            the dictionary to use (default: the bundled one)\n"
		"  --option NAME=on|off   sets an option (ExtGuess off: the plain guess list)\n"
		"  --cpu                  ends each line with a tab and the CPU time spent on\n"
		"                         the word, in microseconds\n");
}

// The line as the answer shows it: a NUL byte written as \0.
std::string Shown(const std::string& line)
{
	std::string shown;
	for (char c : line) {
		if (c == '\0')
			shown += "\\0";
		else
			shown += c;
	}
	return shown;
}

// The answer for one line. A line that cannot be a word (a NUL byte, a
// character Mac Roman lacks) is answered with no suggestions and reported
// on stderr; `checked` is then false.
std::string SuggestionLine(const std::string& utf8, bool* checked)
{
	*checked = false;
	if (utf8.find('\0') != std::string::npos) {
		const std::string shown = Shown(utf8);
		fprintf(stderr, "lxq: \"%s\" cannot be checked (it holds a NUL byte)\n", shown.c_str());
		return shown + "\t";
	}
	std::string macRoman;
	if (!Utf8ToMacRoman(utf8, &macRoman)) {
		fprintf(stderr, "lxq: \"%s\" cannot be checked (not in Mac Roman)\n", utf8.c_str());
		return utf8 + "\t";
	}
	*checked = true;
	std::vector<std::string> guesses;
	if (SuggestForWord(macRoman, &guesses))
		return utf8 + "\t*";
	std::string line = utf8 + "\t";
	for (size_t i = 0; i < guesses.size(); i++) {
		if (i > 0)
			line += ", ";
		line += MacRomanToUtf8(guesses[i]);
	}
	return line;
}

// CPU time of this thread, in microseconds.
int64 ThreadCpuMicroseconds()
{
	timespec now {};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return int64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

struct SuggestSettings {
	std::string dictionary;
	bool cpu = false;
	std::vector<std::string> words;
};

int Suggest(const SuggestSettings& settings)
{
	if (!OpenToolDictionary(settings.dictionary))
		return 1;
	int status = 0;
	auto answer = [&](const std::string& utf8) {
		bool checked;
		const int64 start = ThreadCpuMicroseconds();
		std::string line = SuggestionLine(utf8, &checked);
		if (settings.cpu)
			line += "\t" + std::to_string(ThreadCpuMicroseconds() - start);
		line += "\n";
		fwrite(line.data(), 1, line.size(), stdout);
		if (!checked)
			status = 1;
	};
	if (!settings.words.empty()) {
		for (const std::string& word : settings.words)
			answer(word);
	} else {
		LineInput input;
		std::string line;
		while (input.NextNonEmpty(&line)) {
			if (!input.WasCut()) {
				answer(line);
				continue;
			}
			// One answer a line still, with no suggestions.
			fprintf(stderr, "lxq: line %zu is longer than 1 MB; it cannot be checked\n", input.LineNumber());
			line += "\t\n";
			fwrite(line.data(), 1, line.size(), stdout);
			status = 1;
		}
	}
	DictClose();
	return status;
}

// False, with the usage on stderr, on a bad argument.
bool ParseSuggestArguments(int argc, char** argv, SuggestSettings* settings)
{
	int next = 1;
	while (next < argc) {
		const char* argument = argv[next];
		if (strcmp(argument, "--dict") == 0) {
			if (!ChooseToolDictionary(argc, argv, &next, &settings->dictionary))
				return false;
		} else if (strcmp(argument, "--option") == 0) {
			if (next + 1 >= argc || !SetToolOption(argv[next + 1]))
				return false;
			next += 2;
		} else if (strcmp(argument, "--cpu") == 0) {
			settings->cpu = true;
			next++;
		} else if (strcmp(argument, "--") == 0) {
			next++;
			break;
		} else {
			break;
		}
	}
	settings->words.assign(argv + next, argv + argc);
	if (settings->dictionary.empty()) {
		int none = argc;
		if (!ChooseToolDictionary(argc, argv, &none, &settings->dictionary))
			return false;
	}
	return true;
}

int Dispatch(int argc, char** argv)
{
	if (argc > 1 && (strcmp(argv[1], "help") == 0 || strcmp(argv[1], "--help") == 0)) {
		PrintSuggestUsage(stdout);
		return 0;
	}
	options = OptionFlags();
	SuggestSettings settings;
	if (!ParseSuggestArguments(argc, argv, &settings)) {
		PrintSuggestUsage(stderr);
		return 2;
	}
	return Suggest(settings);
}

} // namespace

int RunSuggestCommand(int argc, char** argv)
{
	return RunToolCommand(Dispatch, argc, argv);
}
