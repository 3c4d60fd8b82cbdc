#include "app/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

LaunchRequest ParseCommandLine(int argc, char** argv)
{
	LaunchRequest request;
	bool options = true;
	for (int i = 1; i < argc; i++) {
		const std::string arg = argv[i];
		if (options && arg == "--") {
			options = false;
		} else if (options && (arg == "--help" || arg == "-h")) {
			request.help = true;
		} else if (options && arg == "--version") {
			request.version = true;
		} else if (options && arg == "--check-clipboard") {
			request.checkClipboard = true;
		} else if (options && arg.size() > 1 && arg[0] == '-') {
			request.error = "unknown option \"" + arg + "\"";
			return request;
		} else {
			struct stat st;
			char resolved[PATH_MAX];
			if (stat(arg.c_str(), &st) != 0 || realpath(arg.c_str(), resolved) == nullptr) {
				request.error = arg + ": " + strerror(errno);
				return request;
			}
			if (!S_ISREG(st.st_mode)) {
				request.error = arg + ": not a file";
				return request;
			}
			request.files.push_back(resolved);
		}
	}
	return request;
}

std::string UsageText()
{
	return "usage: lexiquette [--check-clipboard] [FILE...]\n"
		   "  checks the spelling and style of the clipboard or of text files in the\n"
		   "  spelling dialog; a Lexiquette that is running already takes the request\n"
		   "  --check-clipboard   check the text on the clipboard\n"
		   "  FILE                check the file (corrections are written back to it)\n"
		   "  --help              show this text\n"
		   "  --version           show the version\n";
}
