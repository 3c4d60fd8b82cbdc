#pragma once

// The program's command line: `lexiquette [--check-clipboard] [FILE...]`,
// `--help`, `--version`.

#include <string>
#include <vector>

struct LaunchRequest {
	bool help = false;
	bool version = false;
	bool checkClipboard = false;
	std::vector<std::string> files; // absolute paths of existing files
	std::string error; // set when the arguments are wrong
};

LaunchRequest ParseCommandLine(int argc, char** argv);

// The text of --help.
std::string UsageText();
