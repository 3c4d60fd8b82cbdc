#pragma once

// Lines of standard input for the commands that answer line by line
// (lxq suggest, lxq dict lookup). Input is read in large blocks, and what
// the command has written to stdout is flushed only when the next read
// would wait: a file or a fast pipe is answered in large writes, while a
// terminal, or a program on a pipe that waits for each answer, sees every
// answer as soon as its line is done.

#include <string>

class LineInput {
public:
	// The next line that is not empty once a CR before its LF is dropped,
	// without them. False at the end of the input or on a read error.
	bool NextNonEmpty(std::string* line);

private:
	// The next line without its LF (a CR before it is kept); the last line
	// may lack the LF. False at the end of the input or on a read error.
	bool Next(std::string* line);

	bool Fill();

	std::string fBuffer;
	size_t fStart = 0;
	bool fEnded = false;
};
