#pragma once

// Lines of standard input for the commands that answer line by line
// (lxq pipe, lxq suggest, lxq dict lookup, add and delete). Input is read in
// large blocks, and what the command has written to stdout is flushed only
// when the next read would wait: a file or a fast pipe is answered in large
// writes, while a terminal, or a program on a pipe that waits for each
// answer, sees every answer as soon as its line is done.
//
// A line longer than kLongestLine is cut, as lxq list cuts its text: the
// line is its first kLongestLine bytes (less the bytes of a UTF-8 character
// the cut would split), and the rest of it, up to its LF, is read and left
// alone. The memory held is about kLongestLine whatever the input.

#include <string>

class LineInput {
public:
	static constexpr size_t kLongestLine = 1 << 20;

	// The next line that is not empty once a CR before its LF is dropped,
	// without them. False at the end of the input or on a read error.
	bool NextNonEmpty(std::string* line);
	// The next line without its LF (a CR before it is kept); the last line
	// may lack the LF. False at the end of the input or on a read error.
	bool Next(std::string* line);

	// Whether the line last given was cut.
	bool WasCut() const { return fCut; }
	// The number of the line last given, from 1, counting empty lines.
	size_t LineNumber() const { return fLineNumber; }

private:
	bool Fill();
	// Reads and drops the rest of a line that was cut, up to its LF.
	void SkipRestOfLine();

	std::string fBuffer;
	size_t fStart = 0;
	bool fEnded = false;
	bool fCut = false;
	size_t fLineNumber = 0;
};
