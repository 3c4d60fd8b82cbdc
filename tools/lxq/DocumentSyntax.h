#pragma once

// Which parts of a document an editor's text are checked.
//
// A document's syntax comes from its language (the editor's language id)
// or else from its file name's extension. CheckedView gives the text with
// every byte that is not to be checked replaced by a NUL byte, line ends
// kept: the view has the text's length and every checked byte in its own
// place, so offsets into the view are offsets into the text. The check run
// takes a NUL as a character outside every word, which no punctuation
// check looks at.
//
// - plain text and commit messages: everything (but a commit message's
//   comment lines, which git leaves out);
// - Markdown: all but front matter, fenced code blocks, inline code, link
//   targets, URLs and HTML tags;
// - HTML: everything; the check run skips the tags itself (option HTML);
// - other languages: only comments and string literals, by the comment
//   markers of the language; escapes in strings are left out.
// Outside plain text, words that look like identifiers are split at their
// underscores, and a part with a digit or an inner capital (camelCase) is
// left out.

#include <string>
#include <string_view>
#include <vector>

struct DocumentSyntax {
	enum Kind {
		SYNTAX_PLAIN,
		SYNTAX_COMMIT,
		SYNTAX_PROSE, // an unknown language: prose, with identifiers and URLs left out
		SYNTAX_MARKDOWN,
		SYNTAX_HTML,
		SYNTAX_CODE,
	};
	Kind kind = SYNTAX_PLAIN;
	// SYNTAX_CODE: the comment markers and quotes of the language.
	std::vector<std::string> lineComments;
	std::vector<std::pair<std::string, std::string>> blockComments;
	// Quotes around checked string literals, and around character literals,
	// which are left out (a lone one, such as a lifetime, is code).
	std::string stringQuotes;
	std::string charQuotes;
	bool tripleQuotes = false;
};

// The syntax of a document with language id `language` (may be empty) and
// address or path `uri`.
DocumentSyntax SyntaxForDocument(std::string_view language, std::string_view uri);

// The view of `text` to check: see above.
std::string CheckedView(std::string_view text, const DocumentSyntax& syntax);
