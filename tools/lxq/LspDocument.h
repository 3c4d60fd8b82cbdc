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

#include <cstdint>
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
// what the dialog would show. The texts (Mac Roman, each followed by a NUL)
// are the document's: valid until its next Refresh or Forget.
struct DocumentProblem {
	size_t start = 0;
	size_t end = 0;
	// The decision's kinds and repeated-word mark.
	int16 errType = 0;
	int16 isDouble = 0;
	bool wantGuesses = false;
	bool capitalizeGuesses = false;
	bool hasCorrection = false;
	std::string_view question;
	std::string_view correction;

	// The decision again, as far as suggestions need it.
	ProblemDecision Decision() const;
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

	// Checks the paragraphs not checked yet (all of them after Forget);
	// the bytes of text it checked.
	size_t Refresh();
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
	// A problem as a paragraph keeps it: offsets in the paragraph, and in
	// its texts.
	struct KeptProblem {
		uint32 start = 0;
		uint32 end = 0;
		uint32 question = 0;
		uint32 correction = 0;
		int16 errType = 0;
		int16 isDouble = 0;
		uint8 flags = 0;
	};
	// The problems of one paragraph's text, wherever the text stands.
	struct CheckedText {
		std::vector<KeptProblem> problems;
		// Every problem's question and correction, each ended by a NUL.
		std::string texts;
	};
	// A paragraph's text is known by its length and two hashes, not kept.
	struct TextKey {
		uint64 first = 0;
		uint64 second = 0;
		size_t length = 0;
		bool operator==(const TextKey& other) const = default;
	};
	struct TextKeyHash {
		size_t operator()(const TextKey& key) const { return size_t(key.first); }
	};
	struct Paragraph {
		size_t start = 0;
		// Cut from the paragraph before (not after a blank line).
		bool continues = false;
		TextKey key;
		// Null when the paragraph has no problem.
		std::shared_ptr<const CheckedText> checked;
	};

	static TextKey KeyOf(std::string_view text);
	// Checks `unchecked` of `paragraphs` (texts in `view`) in one run;
	// frees `owner`, the view's string when not null, once it is read.
	void CheckParagraphs(std::string_view view, std::string* owner, std::vector<Paragraph>& paragraphs,
		const std::vector<size_t>& unchecked);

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
