// Which bytes of a document are checked: each case gives a document and
// its view, '#' where a byte is left out.

#include <gtest/gtest.h>

#include <string>

#include "tools/lxq/DocumentSyntax.h"

namespace {

std::string Shown(const std::string& view)
{
	std::string shown = view;
	for (char& c : shown) {
		if (c == '\0')
			c = '#';
	}
	return shown;
}

struct ViewCase {
	const char* language;
	const char* uri;
	const char* text;
	const char* view;
};

TEST(DocumentSyntaxTest, ChecksOnlyTheProseOfEachLanguage)
{
	const ViewCase cases[] = {
		// Plain text whole, identifiers and URLs too.
		{"plaintext", "", "see snake_case at http://x.org/y", "see snake_case at http://x.org/y"},
		// A commit message without git's comment lines.
		{"git-commit", "", "Fix teh bug\n# Please enter\nbody", "Fix teh bug\n##############\nbody"},
		// Markdown: front matter, a fenced block, inline code, link target, URL, tag.
		{"markdown", "", "---\ntitle: x\n---\nText\n```\nint teh;\n```\nSee `codde` and [it](http://a.b/c).",
			"###\n########\n###\nText\n###\n########\n###\nSee ####### and [it]##############."},
		{"markdown", "", "A <span class=x>word</span> at www.ex.com, now", "A ##############word####### at ##########, now"},
		// A fence is closed only by its own kind and length.
		{"markdown", "", "````\n```\nteh\n````\nok", "####\n###\n###\n####\nok"},
		// Indented code after a blank line, not a list item's continuation.
		{"markdown", "", "Text\n\n    codde\n\n- item\n\n    more", "Text\n\n#########\n\n- item\n\n    more"},
		// Identifiers: split at underscores, parts with digits or inner capitals left out.
		{"markdown", "", "a snake_case getValue utf8 HTTPServer USA", "a snake#case ######## #### ########## USA"},
		// C: comments and strings only, escapes and conversions left out, characters skipped.
		{"cpp", "", "int x; // a coment\nf(\"teh\\nword %s\", 'x'); /* one\n * two */",
			"######### a coment\n###teh##word ############# one\n # two ##"},
		// Extension decides when the language is unknown; a shebang is code.
		{"", "file:///a/b/run.py", "#!/bin/sh\nx = '''doc\nstring''' # note", "#########\n#######doc\nstring##### note"},
		{"", "file:///a/CMakeLists.txt", "set(X \"a b\") # why", "#######a b#### why"},
		// Rust: a lifetime is code, not a character literal.
		{"rust", "", "fn f<'a>(s: &'a str) // teh", "####################### teh"},
		// An unknown language is prose, without identifiers and URLs.
		{"", "file:///notes.rst", "my_var at /usr/bin", "my#var at ########"},
	};
	for (const ViewCase& each : cases) {
		const DocumentSyntax syntax = SyntaxForDocument(each.language, each.uri);
		const std::string view = CheckedView(each.text, syntax);
		EXPECT_EQ(view.size(), std::string(each.text).size()) << each.text;
		EXPECT_EQ(Shown(view), each.view) << each.language << " " << each.uri << ": " << each.text;
	}
}

} // namespace
