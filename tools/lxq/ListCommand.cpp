#include "tools/lxq/ListCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "checking/CheckRun.h"
#include "checking/OptionFlags.h"
#include "checking/TextBoundary.h"
#include "checking/WordItem.h"
#include "dictionary/DictStore.h"
#include "tools/lxq/TextCheck.h"
#include "tools/lxq/ToolAlert.h"
#include "tools/lxq/ToolDictionary.h"

namespace {

// Input is read in blocks of kReadSize and checked in pieces of at least that
// size cut at a line end; a line longer than kLongestPiece is cut where a
// UTF-8 character starts. Small pieces keep the text's working copies small.
constexpr size_t kReadSize = 1 << 16;
constexpr size_t kLongestPiece = 1 << 20;

void PrintListUsage(FILE* out)
{
	fprintf(out,
		"usage: lxq list [--dict FILE] < TEXT\n"
		"  prints each misspelled word of the text on standard input, once per\n"
		"  occurrence, one a line\n"
		"  --dict FILE   the dictionary to use (default: the bundled one)\n");
}

// Where the text read so far may be cut: after its last line end, else
// (when `midLine`) before its last UTF-8 lead byte (a character, maybe
// incomplete, is kept for the next piece). 0 when nothing can be cut yet.
size_t CutPoint(const std::string& text, bool midLine)
{
	size_t lineEnd = text.find_last_of("\n\r");
	if (lineEnd != std::string::npos) {
		// CR LF stays together: a CR at the very end may be followed by LF.
		if (text[lineEnd] == '\r' && lineEnd + 1 == text.size())
			return lineEnd;
		return lineEnd + 1;
	}
	if (!midLine)
		return 0;
	size_t p = text.size();
	while (p > 0 && (uint8(text[p - 1]) & 0xC0) == 0x80)
		p--;
	return p > 0 ? p - 1 : 0;
}

class WordLister {
public:
	void Check(std::string piece)
	{
		const TextBoundary text(std::move(piece));
		TextCheck check(text, [&](const ProblemDecision& decision, size_t start, size_t end) {
			if ((decision.errType & (KIND_SPELLING | KIND_PROPER_NOUN)) == 0)
				return;
			fOut += text.SourceText(start, end);
			fOut += '\n';
		});
		check.Run();
		Flush();
	}

	bool Flush()
	{
		if (!fOut.empty() && fwrite(fOut.data(), 1, fOut.size(), stdout) != fOut.size())
			fFailed = true;
		fOut.clear();
		return !fFailed;
	}

	bool Failed() const { return fFailed; }

private:
	std::string fOut;
	bool fFailed = false;
};

int List(const std::string& path)
{
	if (!OpenToolDictionary(path))
		return 1;
	InitCheckEngine();
	options = SpellingOnlyOptions();
	WordLister lister;
	std::string pending;
	int status = 0;
	for (;;) {
		// Read straight onto the end of what is pending.
		const size_t held = pending.size();
		pending.resize(held + kReadSize);
		const size_t got = fread(pending.data() + held, 1, kReadSize, stdin);
		pending.resize(held + got);
		if (got == 0)
			break;
		if (pending.size() < kReadSize)
			continue;
		size_t cut = CutPoint(pending, pending.size() >= kLongestPiece);
		if (cut == 0)
			continue;
		std::string rest = pending.substr(cut);
		pending.resize(cut);
		lister.Check(std::move(pending));
		pending = std::move(rest);
		if (lister.Failed())
			break;
	}
	if (ferror(stdin)) {
		fprintf(stderr, "lxq: reading standard input: %s\n", strerror(errno));
		status = 2;
	}
	if (!pending.empty() && !lister.Failed())
		lister.Check(std::move(pending));
	if (fflush(stdout) != 0 || lister.Failed()) {
		fprintf(stderr, "lxq: writing the list: %s\n", strerror(errno));
		status = 2;
	}
	DictClose();
	return status;
}

int Dispatch(int argc, char** argv)
{
	int next = 1;
	if (next < argc && (strcmp(argv[next], "help") == 0 || strcmp(argv[next], "--help") == 0)) {
		PrintListUsage(stdout);
		return 0;
	}
	std::string path;
	if (!ChooseToolDictionary(argc, argv, &next, &path))
		return 2;
	if (next < argc) {
		fprintf(stderr, "lxq: list reads standard input and takes no arguments\n");
		PrintListUsage(stderr);
		return 2;
	}
	return List(path);
}

} // namespace

int RunListCommand(int argc, char** argv)
{
	return RunToolCommand(Dispatch, argc, argv);
}
