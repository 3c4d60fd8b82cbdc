#include "tools/lxq/CheckCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "checking/CheckRun.h"
#include "checking/OptionFlags.h"
#include "checking/ProblemKinds.h"
#include "checking/SpellingPass.h"
#include "checking/TextBoundary.h"
#include "checking/WordItem.h"
#include "dictionary/DictStore.h"
#include "kit/support/MacRoman.h"
#include "tools/lxq/Progress.h"
#include "tools/lxq/TextCheck.h"
#include "tools/lxq/ToolAlert.h"
#include "tools/lxq/ToolDictionary.h"
#include "tools/lxq/ToolSettings.h"

namespace {

constexpr const char* kStandardInputName = "<stdin>";

void PrintCheckUsage(FILE* out)
{
	fprintf(out,
		"usage: lxq check [--dict FILE] [--json] [--option NAME=on|off]... [FILE...]\n"
		"  checks each file (standard input when none is named) and prints one\n"
		"  line per problem: FILE:LINE:COLUMN: KIND: text (suggestions)\n"
		"  --dict FILE            the dictionary to use (default: the one the program last used,\n"
		"                         else the bundled one)\n"
		"  --json                 one JSON object per problem instead\n"
		"  --option NAME=on|off   sets an option (CheckCaps, CheckDup, CheckNum,\n"
		"                         CheckPSpace, CheckPCap, CheckHyph, CheckSpcPunc,\n"
		"                         CheckAn, Check2Space, HTML, doAGuess, ExtGuess)\n"
		"                         over the user's settings\n"
		"  exit status: 0 no problem, 1 problems, 2 an error\n");
}

struct Settings {
	std::string dictionary;
	bool json = false;
	std::vector<std::string> files;
};

bool ReadAll(int fd, std::string* text)
{
	char buffer[1 << 16];
	for (;;) {
		ssize_t got = read(fd, buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
			return false;
		if (got == 0)
			return true;
		text->append(buffer, size_t(got));
	}
}

bool ReadFile(const std::string& name, std::string* text)
{
	if (name.empty()) {
		if (!ReadAll(STDIN_FILENO, text)) {
			ClearProgress();
			fprintf(stderr, "lxq: reading standard input: %s\n", strerror(errno));
			return false;
		}
		return true;
	}
	int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		ClearProgress();
		fprintf(stderr, "lxq: %s: %s\n", name.c_str(), strerror(errno));
		return false;
	}
	bool read = ReadAll(fd, text);
	int error = errno;
	close(fd);
	if (!read) {
		ClearProgress();
		fprintf(stderr, "lxq: %s: %s\n", name.c_str(), strerror(error));
		return false;
	}
	return true;
}

void AppendJsonString(std::string& out, const std::string& text)
{
	out += '"';
	for (char c : text) {
		const uint8 b = uint8(c);
		if (c == '"' || c == '\\') {
			out += '\\';
			out += c;
		} else if (b < 0x20) {
			char escaped[8];
			snprintf(escaped, sizeof(escaped), "\\u%04x", b);
			out += escaped;
		} else {
			out += c;
		}
	}
	out += '"';
}

std::string ProblemLine(const Settings& settings, const std::string& file, const TextBoundary& text,
	const ProblemDecision& decision, size_t start, size_t end)
{
	const size_t offset = text.SourceOffset(start);
	const size_t length = text.SourceOffset(end) - offset;
	const TextBoundary::Place place = text.Locate(offset);
	const std::string kind = ProblemKindText(decision.errType, decision.isDouble);
	const std::string problem = text.SourceText(start, end);
	const std::vector<std::string> suggestions = ProblemSuggestions(decision);
	std::string line;
	if (settings.json) {
		line = "{\"file\":";
		AppendJsonString(line, file);
		line += ",\"line\":" + std::to_string(place.line) + ",\"column\":" + std::to_string(place.column)
			+ ",\"offset\":" + std::to_string(offset) + ",\"length\":" + std::to_string(length) + ",\"kind\":";
		AppendJsonString(line, kind);
		line += ",\"text\":";
		AppendJsonString(line, problem);
		line += ",\"suggestions\":[";
		for (size_t i = 0; i < suggestions.size(); i++) {
			if (i > 0)
				line += ',';
			AppendJsonString(line, suggestions[i]);
		}
		line += "]}\n";
		return line;
	}
	line = file + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) + ": " + kind + ": " + problem;
	if (!suggestions.empty()) {
		line += " (";
		for (size_t i = 0; i < suggestions.size(); i++) {
			if (i > 0)
				line += ", ";
			line += suggestions[i];
		}
		line += ")";
	}
	line += "\n";
	return line;
}

// Checks one file; the number of problems, or -1 when it cannot be read.
long CheckFile(const Settings& settings, const std::string& name)
{
	std::string source;
	if (!ReadFile(name, &source))
		return -1;
	const std::string shownName = name.empty() ? kStandardInputName : name;
	const TextBoundary text(std::move(source));
	long problems = 0;
	TextCheck check(text, [&](const ProblemDecision& decision, size_t start, size_t end) {
		const std::string line = ProblemLine(settings, shownName, text, decision, start, end);
		ClearProgress();
		fwrite(line.data(), 1, line.size(), stdout);
		problems++;
	});
	check.Run();
	return problems;
}

// Takes the options; false (with the reason on stderr) on a bad one.
bool ParseArguments(int argc, char** argv, Settings* settings)
{
	int next = 1;
	while (next < argc) {
		const char* argument = argv[next];
		if (strcmp(argument, "--dict") == 0) {
			if (!ChooseToolDictionary(argc, argv, &next, &settings->dictionary))
				return false;
		} else if (strcmp(argument, "--json") == 0) {
			settings->json = true;
			next++;
		} else if (strcmp(argument, "--option") == 0) {
			if (next + 1 >= argc || !SetToolOption(argv[next + 1]))
				return false;
			next += 2;
		} else if (strcmp(argument, "--") == 0) {
			next++;
			break;
		} else if (argument[0] == '-' && argument[1] != '\0') {
			fprintf(stderr, "lxq: check: unknown option \"%s\"\n", argument);
			return false;
		} else {
			break;
		}
	}
	for (; next < argc; next++)
		settings->files.push_back(strcmp(argv[next], "-") == 0 ? std::string() : std::string(argv[next]));
	if (settings->files.empty())
		settings->files.push_back(std::string());
	// Without --dict, the dictionary the program was last using.
	if (settings->dictionary.empty())
		settings->dictionary = ToolConfiguredDictionary();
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
		PrintCheckUsage(stdout);
		return 0;
	}
	// The user's options, then --option.
	LoadToolOptions();
	Settings settings;
	if (!ParseArguments(argc, argv, &settings)) {
		PrintCheckUsage(stderr);
		return 2;
	}
	if (!OpenToolDictionary(settings.dictionary))
		return 2;
	InitCheckEngine();
	bool failed = false;
	long problems = 0;
	for (size_t i = 0; i < settings.files.size(); i++) {
		const std::string& file = settings.files[i];
		if (settings.files.size() > 1)
			ShowProgress("checking " + (file.empty() ? std::string(kStandardInputName) : file) + " ("
				+ std::to_string(i + 1) + " of " + std::to_string(settings.files.size()) + ")");
		long found = CheckFile(settings, file);
		if (found < 0)
			failed = true;
		else
			problems += found;
	}
	ClearProgress();
	DictClose();
	if (fflush(stdout) != 0) {
		fprintf(stderr, "lxq: writing the problems: %s\n", strerror(errno));
		return 2;
	}
	if (failed)
		return 2;
	return problems > 0 ? 1 : 0;
}

} // namespace

bool SetToolOption(const char* setting)
{
	const char* equals = strchr(setting, '=');
	if (equals != nullptr) {
		const std::string name(setting, size_t(equals - setting));
		const char* value = equals + 1;
		uint8 OptionFlags::*flag = FindOption(name.c_str());
		const bool on = strcmp(value, "on") == 0;
		if (flag != nullptr && (on || strcmp(value, "off") == 0)) {
			options.*flag = on ? 1 : 0;
			return true;
		}
	}
	fprintf(stderr, "lxq: --option %s: not NAME=on or NAME=off with an option's name\n", setting);
	return false;
}

int RunCheckCommand(int argc, char** argv)
{
	return RunToolCommand(Dispatch, argc, argv);
}
