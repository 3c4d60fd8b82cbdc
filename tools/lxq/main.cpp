// lxq: the command-line tool over Lexiquette's engine.

#include <cstdio>
#include <cstring>

#include "tools/lxq/CheckCommand.h"
#include "tools/lxq/DictCommand.h"
#include "tools/lxq/Interrupts.h"
#include "tools/lxq/ListCommand.h"
#include "tools/lxq/LspCommand.h"
#include "tools/lxq/PipeCommand.h"
#include "tools/lxq/SuggestCommand.h"

namespace {

constexpr const char* kVersion = LXQ_VERSION;

void PrintUsage(FILE* out)
{
	fprintf(out,
		"usage: lxq <command> [arguments]\n"
		"\n"
		"commands:\n"
		"  check      check text files and print their problems (lxq check help)\n"
		"  dict       build, inspect and change dictionary files (lxq dict help)\n"
		"  help       show this text\n"
		"  list       the misspelled words of a text on standard input\n"
		"  lsp        a language server for editors (lxq lsp help)\n"
		"  pipe       answer an editor's spelling requests (ispell -a; lxq pipe help)\n"
		"  suggest    suggestions for words (lxq suggest help)\n"
		"  version    show the version\n");
}

} // namespace

int main(int argc, char** argv)
{
	WatchInterrupts();
	if (argc < 2) {
		PrintUsage(stderr);
		return 2;
	}
	const char* command = argv[1];
	if (strcmp(command, "help") == 0 || strcmp(command, "--help") == 0 || strcmp(command, "-h") == 0) {
		PrintUsage(stdout);
		return 0;
	}
	if (strcmp(command, "version") == 0 || strcmp(command, "--version") == 0) {
		printf("lxq %s\n", kVersion);
		return 0;
	}
	// Editors start an ispell-style checker with its own flags.
	if (strcmp(command, "-v") == 0 || strcmp(command, "-vv") == 0) {
		PrintPipeVersion();
		return 0;
	}
	if (strcmp(command, "pipe") == 0)
		return RunPipeCommand(argc - 1, argv + 1);
	if (command[0] == '-') {
		for (int i = 1; i < argc; i++) {
			if (strcmp(argv[i], "-a") == 0)
				return RunPipeCommand(argc, argv);
		}
	}
	if (strcmp(command, "check") == 0)
		return RunCheckCommand(argc - 1, argv + 1);
	if (strcmp(command, "dict") == 0)
		return RunDictCommand(argc - 1, argv + 1);
	if (strcmp(command, "list") == 0)
		return RunListCommand(argc - 1, argv + 1);
	if (strcmp(command, "lsp") == 0)
		return RunLspCommand(argc - 1, argv + 1);
	if (strcmp(command, "suggest") == 0)
		return RunSuggestCommand(argc - 1, argv + 1);
	fprintf(stderr, "lxq: unknown command \"%s\"\n", command);
	PrintUsage(stderr);
	return 2;
}
