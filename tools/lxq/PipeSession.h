#pragma once

// The state of one `lxq pipe` session and its answer to each line: the
// protocol is described in PipeCommand.h. The caller holds DictStoreLock
// with a dictionary open, has called InitCheckEngine and set the options.

#include <string>
#include <vector>

#include "tools/lxq/PersonalWords.h"

class TextBoundary;

enum LineEncoding {
	ENCODING_AUTO, // UTF-8, else ISO 8859-1
	ENCODING_LATIN1,
};

class PipeSession {
public:
	PipeSession(PersonalWords& personal, LineEncoding encoding);

	// The answer to one input line (without its line end), in the line's
	// encoding; empty for a command that answers nothing.
	std::string Handle(const std::string& raw);

	// Saves the personal word list; on failure says why on standard error.
	void SavePersonal();

private:
	// A word of a checked line: its span in the engine text.
	struct LineWord {
		size_t start = 0;
		size_t end = 0;
		bool misspelled = false;
	};

	std::string Encoded(const std::string& utf8) const;
	std::string CheckText(const std::string& utf8, size_t offsetBase);
	std::string AnswerFor(const TextBoundary& text, const std::string& utf8, const LineWord& word,
		size_t offsetBase) const;

	PersonalWords& fPersonal;
	LineEncoding fEncoding;
	WordSet fSession;
	bool fTerse = false;
	bool fLatin1 = false;
};
