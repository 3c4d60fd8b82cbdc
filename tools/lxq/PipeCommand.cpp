#include "tools/lxq/PipeCommand.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "checking/CheckRun.h"
#include "checking/TextBoundary.h"
#include "checking/WordExtraction.h"
#include "checking/WordItem.h"
#include "dictionary/DictStore.h"
#include "kit/support/MacRoman.h"
#include "tools/lxq/PersonalWords.h"
#include "tools/lxq/SuggestCommand.h"
#include "tools/lxq/TextCheck.h"
#include "tools/lxq/ToolAlert.h"
#include "tools/lxq/ToolDictionary.h"

namespace {

enum LineEncoding {
	ENCODING_AUTO, // UTF-8, else ISO 8859-1
	ENCODING_LATIN1,
};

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

bool IsValidUtf8(const std::string& text)
{
	size_t offset = 0;
	uint32 codePoint;
	while (offset < text.size()) {
		if (!DecodeUtf8(text, &offset, &codePoint))
			return false;
	}
	return true;
}

std::string Latin1ToUtf8(const std::string& latin1)
{
	std::string utf8;
	for (char c : latin1) {
		uint8 b = uint8(c);
		if (b < 0x80) {
			utf8 += c;
		} else {
			utf8 += char(0xC0 | (b >> 6));
			utf8 += char(0x80 | (b & 0x3F));
		}
	}
	return utf8;
}

// False when the text holds a character ISO 8859-1 lacks.
bool Utf8ToLatin1(const std::string& utf8, std::string* latin1)
{
	latin1->clear();
	size_t offset = 0;
	uint32 codePoint;
	while (offset < utf8.size()) {
		if (!DecodeUtf8(utf8, &offset, &codePoint) || codePoint > 0xFF)
			return false;
		*latin1 += char(codePoint);
	}
	return true;
}

size_t CountCharacters(const std::string& utf8, size_t end)
{
	size_t count = 0;
	for (size_t i = 0; i < end && i < utf8.size(); i++) {
		if ((uint8(utf8[i]) & 0xC0) != 0x80)
			count++;
	}
	return count;
}

// One word of a checked line: its span in the engine text and whether it
// is misspelled.
struct LineWord {
	size_t start = 0;
	size_t end = 0;
	bool misspelled = false;
};

class PipeSession {
public:
	PipeSession(PersonalWords& personal, LineEncoding encoding)
		: fPersonal(personal),
		  fEncoding(encoding)
	{
	}

	// Handles one input line (without its line end); false when the output
	// can no longer be written.
	bool Handle(const std::string& raw)
	{
		bool latin1 = fEncoding == ENCODING_LATIN1 || !IsValidUtf8(raw);
		fLatin1 = latin1;
		const std::string line = latin1 ? Latin1ToUtf8(raw) : raw;
		if (line.empty())
			return Answer(CheckText(line, 0));
		const std::string rest = line.substr(1);
		switch (line[0]) {
			case '*':
				fPersonal.Add(rest);
				return true;
			case '&':
				fPersonal.Add(LowercaseWord(rest));
				return true;
			case '@':
				if (!rest.empty())
					fSession.insert(rest);
				return true;
			case '#':
				SavePersonal();
				return true;
			case '!':
				fTerse = true;
				return true;
			case '%':
				fTerse = false;
				return true;
			case '+':
			case '-':
			case '~':
			case '$':
				return true;
			case '^':
				return Answer(CheckText(rest, 1));
			default:
				return Answer(CheckText(line, 0));
		}
	}

	void SavePersonal()
	{
		std::string error;
		if (!fPersonal.Save(&error))
			fprintf(stderr, "lxq: the personal word list is not saved: %s\n", error.c_str());
	}

private:
	bool Answer(const std::string& utf8)
	{
		std::string out;
		if (!fLatin1 || !Utf8ToLatin1(utf8, &out))
			out = utf8;
		return fwrite(out.data(), 1, out.size(), stdout) == out.size() && fflush(stdout) == 0;
	}

	// The words of the engine text with letters in them, in order.
	std::vector<LineWord> Words(const std::string& engine)
	{
		std::vector<LineWord> words;
		std::string scan = engine;
		char* base = scan.data();
		char* cursor = base;
		char word[kMaxWordBytes + 1];
		NextWordInfo info;
		while (NextWord(cursor, word, '\0', &info)) {
			size_t end = size_t(cursor - base) - (info.endedAtEnd ? 0 : 1);
			size_t start = end - size_t(info.lengthInText);
			// Numbers are not words; bytes from 0x80 up in a word are letters.
			bool letter = false;
			for (size_t i = start; i < end; i++) {
				const uint8 b = uint8(engine[i]);
				letter = letter || b >= 0x80 || isalpha(b);
			}
			if (letter)
				words.push_back({start, end, false});
		}
		inTag = 0;
		tagJustClosed = 0;
		return words;
	}

	std::string CheckText(const std::string& utf8, size_t offsetBase)
	{
		const TextBoundary text(utf8);
		std::vector<LineWord> problems;
		TextCheck check(text, [&](const ProblemDecision& decision, size_t start, size_t end) {
			if ((decision.errType & (KIND_SPELLING | KIND_PROPER_NOUN)) != 0)
				problems.push_back({start, end, true});
		});
		check.Run();

		std::vector<LineWord> answers;
		if (fTerse) {
			answers = problems;
		} else {
			// Each word once: misspelled when a problem starts inside it.
			size_t next = 0;
			for (const LineWord& word : Words(text.Engine())) {
				while (next < problems.size() && problems[next].start < word.start)
					answers.push_back(problems[next++]);
				if (next < problems.size() && problems[next].start < word.end)
					answers.push_back(problems[next++]);
				else
					answers.push_back(word);
			}
			while (next < problems.size())
				answers.push_back(problems[next++]);
		}

		std::string out;
		for (const LineWord& word : answers) {
			const std::string original = text.SourceText(word.start, word.end);
			if (!word.misspelled || fSession.count(original) != 0 || WordSetAccepts(fSession, original)
				|| fPersonal.Accepts(original)) {
				if (!fTerse)
					out += "*\n";
				continue;
			}
			const size_t offset = offsetBase + CountCharacters(utf8, text.SourceOffset(word.start));
			std::vector<std::string> guesses;
			SuggestForWord(text.Engine().substr(word.start, word.end - word.start), &guesses);
			std::vector<std::string> shown;
			for (const std::string& guess : guesses) {
				std::string utf8Guess = MacRomanToUtf8(guess);
				std::string latin1;
				if (!fLatin1 || Utf8ToLatin1(utf8Guess, &latin1))
					shown.push_back(utf8Guess);
			}
			if (shown.empty()) {
				out += "# " + original + " " + std::to_string(offset) + "\n";
				continue;
			}
			out += "& " + original + " " + std::to_string(shown.size()) + " " + std::to_string(offset) + ":";
			for (size_t i = 0; i < shown.size(); i++)
				out += (i == 0 ? " " : ", ") + shown[i];
			out += "\n";
		}
		return out + "\n";
	}

	PersonalWords& fPersonal;
	LineEncoding fEncoding;
	std::set<std::string> fSession;
	bool fTerse = false;
	bool fLatin1 = false;
};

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
	std::string line;
	int c;
	int status = 0;
	for (;;) {
		c = getchar();
		if (c == EOF && line.empty())
			break;
		if (c != EOF && c != '\n') {
			line += char(c);
			continue;
		}
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		if (!session.Handle(line)) {
			status = 2;
			break;
		}
		line.clear();
		if (c == EOF)
			break;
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
