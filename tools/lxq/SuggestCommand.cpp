#include "tools/lxq/SuggestCommand.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "checking/SpellingPass.h"
#include "checking/WordItem.h"
#include "dictionary/CharacterTables.h"
#include "dictionary/DictStore.h"
#include "kit/support/MacRoman.h"
#include "suggestions/GuessCollector.h"
#include "suggestions/GuessSearch.h"
#include "suggestions/GuessSink.h"
#include "tools/lxq/ToolAlert.h"
#include "tools/lxq/ToolDictionary.h"

namespace {

void PrintSuggestUsage(FILE* out)
{
	fprintf(out,
		"usage: lxq suggest [--dict FILE] [WORD...]\n"
		"  for each word (or each line of input): the word, a tab, then \"*\" when\n"
		"  it is spelled right, or its suggestions separated by \", \"\n"
		"  a word that cannot be checked (a NUL byte, shown as \\0, or a character\n"
		"  outside Mac Roman) gets no suggestions, a note on stderr and exit status 1\n"
		"  --dict FILE   the dictionary to use (default: the bundled one)\n");
}

// The word as the spelling pass sees it: the capital flag from its first
// byte, that byte lowercased. True when CheckWord accepts it; otherwise
// `word` is left as the question the dialog shows.
bool Accepted(GuessBuffer& word)
{
	return word.EditInPlace([](char* text, size_t) {
		uint8 first = uint8(text[0]);
		capitalFlag = IsUpperWithPartner(first) ? ITEM_CAPITAL : 0;
		text[0] = char(ToLowerByte(first));
		properNounFound = false;
		return !CheckWord(text);
	});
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
	// A questioned word longer than 255 bytes is cut, as in the dialog.
	GuessBuffer word(macRoman.c_str());
	if (!word.IsEmpty() && Accepted(word))
		return utf8 + "\t*";

	GuessCollector guesses;
	SearchGuesses(word.String(), guesses);
	std::string line = utf8 + "\t";
	for (int32 i = 0; i < guesses.CountGuesses(); i++) {
		if (i > 0)
			line += ", ";
		line += MacRomanToUtf8(guesses.GuessAt(i));
	}
	return line;
}

int Suggest(const std::string& path, const std::vector<std::string>& words, bool fromInput)
{
	if (!OpenToolDictionary(path))
		return 1;
	int status = 0;
	auto answer = [&](const std::string& utf8) {
		bool checked;
		const std::string line = SuggestionLine(utf8, &checked) + "\n";
		fwrite(line.data(), 1, line.size(), stdout);
		if (!checked)
			status = 1;
	};
	if (!fromInput) {
		for (const std::string& word : words)
			answer(word);
	} else {
		std::string line;
		while (std::getline(std::cin, line)) {
			if (!line.empty() && line.back() == '\r')
				line.pop_back();
			if (line.empty())
				continue;
			answer(line);
			// A reader on a pipe sees each answer as it comes.
			fflush(stdout);
		}
	}
	DictClose();
	return status;
}

int Dispatch(int argc, char** argv)
{
	std::string path;
	int first = 1;
	if (first < argc && (strcmp(argv[first], "help") == 0 || strcmp(argv[first], "--help") == 0)) {
		PrintSuggestUsage(stdout);
		return 0;
	}
	if (first < argc && strcmp(argv[first], "--dict") == 0) {
		if (first + 1 >= argc) {
			PrintSuggestUsage(stderr);
			return 2;
		}
		path = argv[first + 1];
		first += 2;
	}
	if (first < argc && strcmp(argv[first], "--") == 0)
		first++;
	if (path.empty()) {
		path = BundledDictionaryPath();
		if (path.empty()) {
			fprintf(stderr, "lxq: the program's folder cannot be found; use --dict FILE\n");
			return 1;
		}
	}
	std::vector<std::string> words(argv + first, argv + argc);
	return Suggest(path, words, first >= argc);
}

} // namespace

int RunSuggestCommand(int argc, char** argv)
{
	return RunToolCommand(Dispatch, argc, argv);
}
