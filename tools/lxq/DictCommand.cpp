#include "tools/lxq/DictCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "dictionary/DictBuilder.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictStore.h"
#include "dictionary/DictVerify.h"
#include "kit/support/MacRoman.h"
#include "tools/lxq/Interrupts.h"
#include "tools/lxq/Progress.h"
#include "tools/lxq/LineInput.h"
#include "tools/lxq/ToolAlert.h"

namespace {

void PrintDictUsage(FILE* out)
{
	fprintf(out,
		"usage: lxq dict <command> ...\n"
		"  build [--language N] LIST OUT\n"
		"                          make a dictionary from a word list (one word a line);\n"
		"                          N: 1 English (the default), 2 French, 3 German, 4 Spanish\n"
		"  info FILE               header and index figures\n"
		"  lookup FILE [WORD...]   found or not found, for each word (or each line of input)\n"
		"  add FILE [WORD...]      add words and save\n"
		"  delete FILE [WORD...]   delete words and save\n"
		"  dump FILE               every word in dictionary order\n"
		"  verify FILE             check every invariant of the file format\n");
}

// The words named after the file, or else each line of input; a line too
// long to be a word is left out and reported, and `allTaken` is then false.
std::vector<std::string> WordsFrom(int argc, char** argv, int first, bool* allTaken)
{
	*allTaken = true;
	std::vector<std::string> words;
	for (int i = first; i < argc; i++)
		words.push_back(argv[i]);
	if (argc > first)
		return words;
	LineInput input;
	std::string line;
	while (input.NextNonEmpty(&line)) {
		if (input.WasCut()) {
			fprintf(stderr, "lxq: line %zu is longer than 1 MB; left out\n", input.LineNumber());
			*allTaken = false;
			continue;
		}
		words.push_back(line);
	}
	return words;
}

// Opens the file for the command; prints the error and returns false when
// it cannot be used.
bool OpenFor(const char* path, dict_access access)
{
	// Alerts are held while the file is opened, so that a failed open gives
	// one line.
	HoldToolAlerts();
	int32 error = 0;
	dict_open_status status;
	try {
		status = DictOpenFile(path, access, &error);
	} catch (const DictAbandoned& abandoned) {
		ReleaseToolAlerts();
		fprintf(stderr, "lxq: %s: %s\n", path, OneLine(abandoned.what()).c_str());
		return false;
	}
	const std::vector<std::string> alerts = ReleaseToolAlerts();
	if (status == DICT_OPEN_FAILED) {
		fprintf(stderr, "lxq: %s: %s\n", path, strerror_status(error));
		return false;
	}
	if (status == DICT_OPEN_INVALID) {
		std::string why = alerts.empty() ? "" : " (" + alerts.front() + ")";
		fprintf(stderr, "lxq: %s: not a dictionary%s\n", path, why.c_str());
		return false;
	}
	int32 writer;
	if (access == DICT_READ_WRITE && DictHeldByAnotherWriter(&writer)) {
		std::string pid = writer > 0 ? " (pid " + std::to_string(writer) + ")" : "";
		fprintf(stderr, "lxq: %s is being changed by another program%s\n", path, pid.c_str());
		DictClose();
		return false;
	}
	for (const std::string& alert : alerts)
		fprintf(stderr, "lxq: %s\n", alert.c_str());
	if (access == DICT_READ_WRITE && DictIsLocked()) {
		fprintf(stderr, "lxq: %s: the dictionary is locked (read-only)\n", path);
		DictClose();
		return false;
	}
	return true;
}

bool ToMacRoman(const std::string& utf8, std::string* word)
{
	if (Utf8ToMacRoman(utf8, word))
		return true;
	fprintf(stderr, "lxq: \"%s\" cannot be stored (not in Mac Roman); left out\n", utf8.c_str());
	return false;
}

int Build(const char* list, const char* out, int16 language)
{
	FILE* in = fopen(list, "rb");
	if (in == nullptr) {
		fprintf(stderr, "lxq: %s: %s\n", list, strerror(errno));
		return 1;
	}
	struct stat st;
	const size_t size = fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode) ? size_t(st.st_size) : 0;
	const std::string reading = std::string("reading ") + list;
	size_t done = 0;
	std::vector<std::string> words;
	std::string line;
	int32 leftOut = 0;
	int c;
	do {
		c = fgetc(in);
		if ((++done & 0xFFFF) == 0)
			ShowPercent(reading.c_str(), done, size);
		if (c != EOF && c != '\n') {
			line += char(c);
			continue;
		}
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		if (!line.empty()) {
			std::string word;
			if (ToMacRoman(line, &word))
				words.push_back(word);
			else
				leftOut++;
		}
		line.clear();
	} while (c != EOF);
	fclose(in);

	DictBuildResult result;
	std::string message;
	ShowProgress("sorting and writing " + std::to_string(words.size()) + " words");
	status_t status = BuildDictionaryFile(out, words, &result, &message, language);
	ClearProgress();
	for (const std::string& rejected : result.rejected)
		fprintf(stderr, "lxq: \"%s\" cannot be stored in a dictionary; left out\n", MacRomanToUtf8(rejected).c_str());
	if (status != B_OK) {
		fprintf(stderr, "lxq: %s: %s\n", out, message.c_str());
		return 1;
	}
	if (!message.empty())
		fprintf(stderr, "lxq: %s: %s\n", out, message.c_str());
	printf("%s: %d words in %d pages (%d left out)\n", out, int(result.words), int(result.pages),
		int(leftOut + int32(result.rejected.size())));
	return 0;
}

int32 CountStoredWords()
{
	int32 count = 0;
	DictForEachWord([&count](const char*) {
		count++;
		return true;
	});
	return count;
}

int Info(const char* path)
{
	if (!OpenFor(path, DICT_READ_ONLY))
		return 1;
	printf("file: %s\n", path);
	printf("language: %d\n", int(DictLanguage()));
	printf("pages: %d\n", int(DictLastPage()) + 1);
	printf("entries: %d\n", int(DictLastEntry()) + 1);
	printf("free pages: %d\n", int(DictLastPage()) - int(DictLastEntry()));
	printf("words: %d\n", int(CountStoredWords()));
	printf("words added over its life: %u\n", unsigned(DictWordCount()));
	printf("index capacity: %u\n", unsigned(DictIndexCapacity()));
	printf("key area end: %u\n", unsigned(DictKeyAreaEnd()));
	DictClose();
	return 0;
}

void PrintLookup(const std::string& utf8)
{
	std::string word;
	int32 pos;
	bool found = Utf8ToMacRoman(utf8, &word) && DictLookup(word.c_str(), pos);
	printf("%s\t%s\n", utf8.c_str(), found ? "found" : "not found");
}

// The words named after the file, or else each line of input, answered as
// they come.
int Lookup(const char* path, int argc, char** argv, int first)
{
	if (!OpenFor(path, DICT_READ_ONLY))
		return 1;
	int status = 0;
	if (argc > first) {
		for (int i = first; i < argc; i++)
			PrintLookup(argv[i]);
	} else {
		LineInput input;
		std::string line;
		while (input.NextNonEmpty(&line)) {
			if (!input.WasCut()) {
				PrintLookup(line);
				continue;
			}
			fprintf(stderr, "lxq: line %zu is longer than 1 MB; it cannot be looked up\n", input.LineNumber());
			printf("%s\tnot found\n", line.c_str());
			status = 1;
		}
	}
	DictClose();
	return status;
}

// Words between two saves of an add or a delete: a stopped run loses at
// most this many, and a long one is saved this often, not once per word.
constexpr size_t kWordsPerSave = 2000;

// Saves and reports; false when the changes did not all reach the disk.
bool SaveChanges(const char* path, size_t done, size_t total)
{
	DictSave();
	if (DictHasUnsavedChanges()) {
		fprintf(stderr, "lxq: %s: not saved; the words after the last save are lost\n", path);
		return false;
	}
	if (total > kWordsPerSave)
		fprintf(stderr, "lxq: %s: saved after %zu of %zu words\n", path, done, total);
	return true;
}

int Change(const char* path, const std::vector<std::string>& words, bool add)
{
	SaveOnInterrupt interrupts;
	if (!OpenFor(path, DICT_READ_WRITE))
		return 1;
	int status = 0;
	size_t done = 0;
	for (const std::string& utf8 : words) {
		if (interrupts.Signal() != 0)
			break;
		done++;
		std::string word;
		if (!ToMacRoman(utf8, &word)) {
			status = 1;
		} else if (add) {
			DictAddWord(word.c_str());
		} else {
			int32 pos;
			if (DictLookup(word.c_str(), pos))
				DictDeleteWord(word.c_str(), pos);
			else
				fprintf(stderr, "lxq: \"%s\" is not in the dictionary\n", utf8.c_str());
		}
		if (done % kWordsPerSave == 0 && done < words.size() && !SaveChanges(path, done, words.size())) {
			DictClose();
			return 1;
		}
	}
	bool saved = SaveChanges(path, done, words.size());
	DictClose();
	if (int signal = interrupts.Signal(); signal != 0) {
		const char* name = sigabbrev_np(signal);
		fprintf(stderr, "lxq: %s: interrupted by SIG%s after %zu of %zu words%s\n", path, name != nullptr ? name : "?",
			done, words.size(), saved ? ", which are saved" : "");
		return 128 + signal;
	}
	return saved ? status : 1;
}

int Dump(const char* path)
{
	if (!OpenFor(path, DICT_READ_ONLY))
		return 1;
	std::string out;
	DictForEachWord([&out](const char* word) {
		out += MacRomanToUtf8(word);
		out += '\n';
		if (out.size() > 65536) {
			fwrite(out.data(), 1, out.size(), stdout);
			out.clear();
		}
		return true;
	});
	fwrite(out.data(), 1, out.size(), stdout);
	DictClose();
	return 0;
}

int Verify(const char* path)
{
	DictFileFigures figures;
	std::string message;
	if (!VerifyDictionaryFile(path, &figures, &message)) {
		fprintf(stderr, "lxq: %s: %s\n", path, MacRomanToUtf8(message).c_str());
		return 1;
	}
	printf("%s: ok (%d words in %d pages)\n", path, int(figures.words), int(figures.lastPage) + 1);
	return 0;
}

int Dispatch(int argc, char** argv)
{
	if (argc < 2) {
		PrintDictUsage(stderr);
		return 2;
	}
	std::string command = argv[1];
	if (command == "help") {
		PrintDictUsage(stdout);
		return 0;
	}
	if (command == "build" && argc == 4)
		return Build(argv[2], argv[3], 1);
	if (command == "build" && argc == 6 && strcmp(argv[2], "--language") == 0) {
		char* end = nullptr;
		long language = strtol(argv[3], &end, 10);
		if (end == argv[3] || *end != '\0' || language < 1 || language > 0x7FFF) {
			fprintf(stderr, "lxq: dict build: the language is a number from 1 up, not \"%s\"\n", argv[3]);
			return 2;
		}
		return Build(argv[4], argv[5], int16(language));
	}
	if (argc < 3) {
		PrintDictUsage(stderr);
		return 2;
	}
	const char* file = argv[2];
	if (command == "info" && argc == 3)
		return Info(file);
	if (command == "dump" && argc == 3)
		return Dump(file);
	if (command == "verify" && argc == 3)
		return Verify(file);
	if (command == "lookup")
		return Lookup(file, argc, argv, 3);
	if (command == "add" || command == "delete") {
		bool allTaken = true;
		const std::vector<std::string> words = WordsFrom(argc, argv, 3, &allTaken);
		const int status = Change(file, words, command == "add");
		return status == 0 && !allTaken ? 1 : status;
	}
	fprintf(stderr, "lxq: dict: unknown command or wrong arguments\n");
	PrintDictUsage(stderr);
	return 2;
}

} // namespace

int RunDictCommand(int argc, char** argv)
{
	return RunToolCommand(Dispatch, argc, argv);
}
