#pragma once

// One document an editor has open: its text, kept in step with the
// editor's changes, and the problems of the check run over it.
//
// The checked view of the text (DocumentSyntax) is cut into paragraphs:
// after a blank line, and inside a long paragraph after a line (or, in a
// very long line, a word) chosen by its content alone, so that a cut never
// moves because of a change elsewhere. The problems of each paragraph are
// kept with the paragraph's view as their key: a change re-checks only the
// paragraphs whose text it changed; the others, wherever they moved, keep
// theirs. A paragraph cut from the one before it does not begin a sentence:
// its first word is not asked to be capitalized.
//
// Positions are the protocol's: a line from 0 and a character offset in
// the line counted in UTF-8 bytes, UTF-16 code units or code points. A
// position inside a character counts as the character's start; a line or
// character past the end, as the end of the text or of the line.
//
// Used on the server's thread only; Refresh holds DictStoreLock.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "checking/ProblemPresenter.h"
#include "tools/lxq/DocumentSyntax.h"
#include "tools/lxq/PersonalWords.h"

enum PositionEncoding {
	POSITION_UTF8,
	POSITION_UTF16,
	POSITION_UTF32,
};

struct TextPosition {
	size_t line = 0;
	size_t character = 0;
};

// A problem the check run presented: its span in the document's bytes and
// what the dialog would show.
struct DocumentProblem {
	size_t start = 0;
	size_t end = 0;
	ProblemDecision decision;
};

class LspDocument {
public:
	LspDocument(std::string uri, std::string language, int64_t version, std::string text);

	const std::string& Uri() const { return fUri; }
	const std::string& Text() const { return fText; }
	int64_t Version() const { return fVersion; }
	void SetVersion(int64_t version) { fVersion = version; }

	size_t OffsetAt(TextPosition position, PositionEncoding encoding) const;
	TextPosition PositionAt(size_t offset, PositionEncoding encoding) const;

	// Replaces the bytes [start, end) with `text` (start <= end <= size).
	void Replace(size_t start, size_t end, std::string_view text);
	void ReplaceAll(std::string text);

	// Checks the paragraphs not checked yet (all of them after Forget).
	void Refresh();
	// Drops every kept problem: the options or the dictionary changed.
	void Forget();
	// Paragraphs the last Refresh handed to the check run.
	size_t ParagraphsChecked() const { return fParagraphsChecked; }
	// The problems, in document order, once refreshed.
	std::vector<DocumentProblem> Problems() const;

	// Words skipped in this document (UTF-8), as a word list
	// (WordSetAccepts) takes them.
	WordSet& SkippedWords() { return fSkipped; }
	const WordSet& SkippedWords() const { return fSkipped; }

private:
	struct Paragraph {
		size_t start = 0;
		// Cut from the paragraph before (not after a blank line).
		bool continues = false;
		std::shared_ptr<const std::string> view;
		std::shared_ptr<const std::vector<DocumentProblem>> problems; // offsets in the paragraph
	};

	void IndexLines();

	std::string fUri;
	int64_t fVersion = 0;
	DocumentSyntax fSyntax;
	std::string fText;
	// Offsets where lines begin, the first 0.
	std::vector<size_t> fLineStarts;
	// The position PositionAt found last.
	struct Place {
		bool valid = false;
		PositionEncoding encoding = POSITION_UTF16;
		size_t offset = 0;
		TextPosition position;
	};
	mutable Place fLastPlace;
	bool fChanged = true;
	std::vector<Paragraph> fParagraphs;
	size_t fParagraphsChecked = 0;
	WordSet fSkipped;
};
