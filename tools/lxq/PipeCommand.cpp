#include "tools/lxq/PipeCommand.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "checking/CheckRun.h"
#include "dictionary/DictStore.h"
#include "tools/lxq/PersonalWords.h"
#include "tools/lxq/LineInput.h"
#include "tools/lxq/PipeSession.h"
#include "tools/lxq/TextCheck.h"
#include "tools/lxq/ToolAlert.h"
#include "tools/lxq/ToolDictionary.h"

namespace {

struct PipeSettings {
	std::string dictionary; // a path, or empty for the default one
	std::string personal; // empty: the default list for the dictionary
	LineEncoding encoding = ENCODING_AUTO;
};

void PrintPipeUsage(FILE* out)
{
	fprintf(out,
		"usage: lxq pipe [-d NAME] [-p FILE] [--dict FILE] [--encoding=ENC] [ispell flags]\n"
		"  (also: lxq -a ...) answers an editor's spelling requests on standard input,\n"
		"  one line at a time, in the ispell -a protocol\n"
		"  -d NAME          an installed dictionary: its name (\"English (British)\") or a\n"
		"                   language (en_US, en_GB, fr, de, es, british, deutsch, ...)\n"
		"  --dict FILE      a dictionary file\n"
		"  -p FILE          the personal word list (default: NAME.words in the user's\n"
		"                   dictionary folder)\n"
		"  --encoding=ENC   utf-8 (lines that are not UTF-8 are read as ISO 8859-1) or\n"
		"                   iso-8859-1\n"
		"  -a -m -B -C -P -S -t -n -H -o -x and -w CHARS, -W N, -T TYPE are accepted\n");
}

// An option's value: the rest of the argument ("-dNAME") or the next one.
bool OptionValue(int argc, char** argv, int* i, std::string* value)
{
	const char* arg = argv[*i];
	if (arg[2] != '\0') {
		*value = arg + 2;
		return true;
	}
	if (*i + 1 >= argc) {
		fprintf(stderr, "lxq: %s needs a value\n", arg);
		return false;
	}
	*value = argv[++*i];
	return true;
}

// 0 when the arguments are good, else the exit status.
int ParseArguments(int argc, char** argv, PipeSettings* settings)
{
	static const std::set<std::string> ignored = {"-a", "-m", "-B", "-C", "-P", "-S", "-t", "-n", "-H", "-o", "-x",
		"-b", "-r", "-V"};
	static const std::set<char> ignoredWithValue = {'w', 'W', 'T', 'L', 'k'};
	for (int i = 1; i < argc; i++) {
		const std::string arg = argv[i];
		std::string value;
		if (ignored.count(arg) != 0)
			continue;
		if (arg == "--help" || arg == "help") {
			PrintPipeUsage(stdout);
			return -1;
		}
		if (arg == "--dict") {
			if (i + 1 >= argc) {
				fprintf(stderr, "lxq: --dict needs a file\n");
				return 2;
			}
			settings->dictionary = argv[++i];
		} else if (arg.rfind("--encoding=", 0) == 0) {
			std::string name = LowercaseWord(arg.substr(strlen("--encoding=")));
			if (name == "utf-8" || name == "utf8")
				settings->encoding = ENCODING_AUTO;
			else if (name == "iso-8859-1" || name == "latin1" || name == "latin-1" || name == "iso8859-1")
				settings->encoding = ENCODING_LATIN1;
			else {
				fprintf(stderr, "lxq: unknown encoding \"%s\" (utf-8 or iso-8859-1)\n", name.c_str());
				return 2;
			}
		} else if (arg.size() >= 2 && arg[0] == '-' && arg[1] == 'd') {
			if (!OptionValue(argc, argv, &i, &value))
				return 2;
			settings->dictionary = FindInstalledDictionary(value);
			if (settings->dictionary.empty()) {
				fprintf(stderr, "lxq: no installed dictionary is called \"%s\"; installed:", value.c_str());
				for (const std::string& path : InstalledDictionaries())
					fprintf(stderr, " \"%s\"", path.c_str());
				fprintf(stderr, "\n");
				return 1;
			}
		} else if (arg.size() >= 2 && arg[0] == '-' && arg[1] == 'p') {
			if (!OptionValue(argc, argv, &i, &value))
				return 2;
			settings->personal = value;
		} else if (arg.size() >= 2 && arg[0] == '-' && ignoredWithValue.count(arg[1]) != 0) {
			if (!OptionValue(argc, argv, &i, &value))
				return 2;
		} else {
			fprintf(stderr, "lxq: pipe: unknown option \"%s\"\n", arg.c_str());
			PrintPipeUsage(stderr);
			return 2;
		}
	}
	return 0;
}


std::string DefaultPersonalPath(const std::string& dictionary)
{
	std::string folder = UserDictionaryFolder(true);
	if (folder.empty())
		return std::string();
	size_t slash = dictionary.rfind('/');
	std::string name = slash == std::string::npos ? dictionary : dictionary.substr(slash + 1);
	size_t dot = name.rfind('.');
	if (dot != std::string::npos && dot > 0)
		name.erase(dot);
	return folder + "/" + name + ".words";
}

int Pipe(int argc, char** argv)
{
	PipeSettings settings;
	int parsed = ParseArguments(argc, argv, &settings);
	if (parsed != 0)
		return parsed < 0 ? 0 : parsed;
	if (settings.dictionary.empty()) {
		settings.dictionary = FindInstalledDictionary("default");
		if (settings.dictionary.empty())
			settings.dictionary = BundledDictionaryPath();
	}
	if (settings.personal.empty())
		settings.personal = DefaultPersonalPath(settings.dictionary);
	if (settings.personal.empty()) {
		fprintf(stderr, "lxq: the user's dictionary folder cannot be made; use -p FILE\n");
		return 1;
	}
	PersonalWords personal(settings.personal);
	std::string error;
	if (!personal.Load(&error)) {
		fprintf(stderr, "lxq: %s\n", error.c_str());
		return 1;
	}
	if (!OpenToolDictionary(settings.dictionary))
		return 1;
	InitCheckEngine();
	options = SpellingOnlyOptions();

	PrintPipeVersion();
	fflush(stdout);
	PipeSession session(personal, settings.encoding);
	LineInput input;
	std::string line;
	int status = 0;
	while (input.Next(&line)) {
		if (input.WasCut()) {
			fprintf(stderr, "lxq: pipe: line %zu is longer than 1 MB; only its first 1 MB is checked\n",
				input.LineNumber());
		} else if (!line.empty() && line.back() == '\r') {
			line.pop_back();
		}
		const std::string answer = session.Handle(line);
		if (!answer.empty() && (fwrite(answer.data(), 1, answer.size(), stdout) != answer.size() || fflush(stdout) != 0)) {
			status = 2;
			break;
		}
	}
	// Words added and not yet saved are kept too.
	if (personal.HasUnsavedWords())
		session.SavePersonal();
	DictClose();
	return status;
}

} // namespace

void PrintPipeVersion()
{
	printf("@(#) International Ispell Version 3.1.20 (but really Lexiquette %s)\n", LXQ_VERSION);
}

int RunPipeCommand(int argc, char** argv)
{
	return RunToolCommand(Pipe, argc, argv);
}
