#include "tools/lxq/DocumentSyntax.h"

#include <cstring>

namespace {

// Languages by their editors' language ids and their files' extensions,
// space-separated; each group with its comment markers and quotes.
struct CodeFamily {
	const char* names;
	std::vector<std::string> lineComments;
	std::vector<std::pair<std::string, std::string>> blockComments;
	const char* stringQuotes;
	const char* charQuotes;
	bool tripleQuotes;
};

const std::vector<CodeFamily>& CodeFamilies()
{
	static const std::vector<CodeFamily> families = {
		{"c cpp c++ cc cxx h hh hpp hxx ipp objc objcpp objective-c objective-cpp java cs csharp kotlin kt kts swift scala "
		 "groovy gradle zig cuda cu glsl hlsl proto protobuf",
			{"//"}, {{"/*", "*/"}}, "\"", "'", false},
		{"go", {"//"}, {{"/*", "*/"}}, "\"`", "'", false},
		{"rust rs", {"//"}, {{"/*", "*/"}}, "\"", "'", false},
		{"javascript javascriptreact js jsx mjs cjs typescript typescriptreact ts tsx mts dart php json jsonc json5",
			{"//"}, {{"/*", "*/"}}, "\"'`", "", false},
		{"css scss less sass", {"//"}, {{"/*", "*/"}}, "", "", false},
		{"python py pyi pyw", {"#"}, {}, "\"'", "", true},
		{"shellscript sh bash zsh ksh fish ruby rb perl pl pm r yaml yml toml cmake make makefile mk dockerfile "
		 "elixir ex exs julia jl nim powershell ps1 tcl conf cfg ini properties nix",
			{"#"}, {}, "\"'", "", false},
		{"lua", {"--"}, {{"--[[", "]]"}}, "\"'", "", false},
		{"sql plsql", {"--"}, {{"/*", "*/"}}, "'", "", false},
		{"haskell hs elm", {"--"}, {{"{-", "-}"}}, "\"", "'", false},
		{"ada adb ads vhdl vhd", {"--"}, {}, "\"", "", false},
		{"lisp el emacs-lisp elisp clojure clj cljs cljc scheme scm rkt racket", {";"}, {}, "\"", "", false},
		{"erlang erl hrl", {"%"}, {}, "\"", "", false},
		{"vim", {"\""}, {}, "'", "", false},
	};
	return families;
}

bool HasName(const char* names, std::string_view name)
{
	if (name.empty())
		return false;
	const char* p = names;
	while (*p != '\0') {
		const char* end = strchr(p, ' ');
		const size_t length = end == nullptr ? strlen(p) : size_t(end - p);
		if (length == name.size() && std::string_view(p, length) == name)
			return true;
		if (end == nullptr)
			break;
		p = end + 1;
	}
	return false;
}

std::string Lowered(std::string_view text)
{
	std::string lowered(text);
	for (char& c : lowered) {
		if (c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
	}
	return lowered;
}

// The kind named by a language id or an extension, when it is not code.
bool ProseKind(std::string_view name, DocumentSyntax::Kind* kind)
{
	static constexpr struct {
		const char* names;
		DocumentSyntax::Kind kind;
	} kKinds[] = {
		{"plaintext text txt", DocumentSyntax::SYNTAX_PLAIN},
		{"git-commit gitcommit commit_editmsg merge_msg tag_editmsg", DocumentSyntax::SYNTAX_COMMIT},
		{"markdown md mdown mkd mkdn mdx", DocumentSyntax::SYNTAX_MARKDOWN},
		{"html htm xhtml xml svg", DocumentSyntax::SYNTAX_HTML},
	};
	for (const auto& each : kKinds) {
		if (HasName(each.names, name)) {
			*kind = each.kind;
			return true;
		}
	}
	return false;
}

bool SyntaxNamed(std::string_view name, DocumentSyntax* syntax)
{
	if (ProseKind(name, &syntax->kind))
		return true;
	for (const CodeFamily& family : CodeFamilies()) {
		if (HasName(family.names, name)) {
			syntax->kind = DocumentSyntax::SYNTAX_CODE;
			syntax->lineComments = family.lineComments;
			syntax->blockComments = family.blockComments;
			syntax->stringQuotes = family.stringQuotes;
			syntax->charQuotes = family.charQuotes;
			syntax->tripleQuotes = family.tripleQuotes;
			return true;
		}
	}
	return false;
}

bool IsLineEnd(char c)
{
	return c == '\n' || c == '\r';
}

bool IsSpace(char c)
{
	return c == ' ' || c == '\t' || IsLineEnd(c);
}

bool IsAsciiLetter(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
	return c >= '0' && c <= '9';
}

bool StartsAt(std::string_view text, size_t at, std::string_view what)
{
	return text.size() - at >= what.size() && text.compare(at, what.size(), what) == 0;
}

size_t LineEndFrom(std::string_view text, size_t at)
{
	while (at < text.size() && !IsLineEnd(text[at]))
		at++;
	return at;
}

// The start of the next line after `at` (past its line end).
size_t NextLine(std::string_view text, size_t at)
{
	at = LineEndFrom(text, at);
	if (at < text.size() && text[at] == '\r')
		at++;
	if (at < text.size() && text[at] == '\n')
		at++;
	return at;
}

// Leaves out [from, to) of the view, line ends kept.
void Mask(std::string& view, size_t from, size_t to)
{
	for (size_t i = from; i < to && i < view.size(); i++) {
		if (!IsLineEnd(view[i]))
			view[i] = '\0';
	}
}

// Takes [from, to) of `text` into the view.
void Keep(std::string& view, std::string_view text, size_t from, size_t to)
{
	for (size_t i = from; i < to && i < text.size(); i++)
		view[i] = text[i];
}

// URLs and paths: from a scheme before "://", "www." or a leading "/", "~/"
// or "./" to the next space, quote or bracket; a final period or comma
// stays.
void MaskUrls(std::string& view)
{
	auto stop = [](char c) {
		return IsSpace(c) || c == '\0' || c == '"' || c == '\'' || c == '<' || c == '>' || c == ')' || c == ']' || c == '`';
	};
	auto schemeByte = [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '+' || c == '-' || c == '.'; };
	size_t i = 0;
	while (i < view.size()) {
		const bool tokenStart = i == 0 || stop(view[i - 1]) || view[i - 1] == '(' || view[i - 1] == '[';
		size_t start = std::string::npos;
		if (StartsAt(view, i, "://")) {
			start = i;
			while (start > 0 && schemeByte(view[start - 1]))
				start--;
		} else if (tokenStart
			&& (StartsAt(view, i, "www.") || StartsAt(view, i, "~/") || StartsAt(view, i, "./") || StartsAt(view, i, "../")
				|| (view[i] == '/' && i + 1 < view.size() && IsAsciiLetter(view[i + 1])))) {
			start = i;
		}
		if (start == std::string::npos) {
			i++;
			continue;
		}
		size_t end = i;
		while (end < view.size() && !stop(view[end]))
			end++;
		size_t masked = end;
		while (masked > i && (view[masked - 1] == '.' || view[masked - 1] == ',' || view[masked - 1] == ';'
			|| view[masked - 1] == ':' || view[masked - 1] == '!' || view[masked - 1] == '?'))
			masked--;
		Mask(view, start, masked);
		i = end > i ? end : i + 1;
	}
}

bool IsWordByte(char c)
{
	return IsAsciiLetter(c) || IsDigit(c) || c == '_' || (uint8_t(c) & 0x80) != 0;
}

bool IsLower(char c)
{
	return c >= 'a' && c <= 'z';
}

bool IsUpper(char c)
{
	return c >= 'A' && c <= 'Z';
}

// A part of an identifier that no dictionary holds: one with a digit, or
// with a capital inside (camelCase, HTTPServer).
bool LooksLikeCode(std::string_view part)
{
	for (size_t i = 0; i < part.size(); i++) {
		if (IsDigit(part[i]))
			return true;
		if (i > 0 && IsUpper(part[i]) && IsLower(part[i - 1]))
			return true;
		if (i > 1 && IsLower(part[i]) && IsUpper(part[i - 1]) && IsUpper(part[i - 2]))
			return true;
	}
	return false;
}

void SplitIdentifiers(std::string& view)
{
	size_t i = 0;
	while (i < view.size()) {
		if (!IsWordByte(view[i])) {
			i++;
			continue;
		}
		size_t end = i;
		while (end < view.size() && IsWordByte(view[end]))
			end++;
		size_t part = i;
		while (part < end) {
			if (view[part] == '_') {
				view[part++] = '\0';
				continue;
			}
			size_t partEnd = part;
			while (partEnd < end && view[partEnd] != '_')
				partEnd++;
			if (LooksLikeCode(std::string_view(view).substr(part, partEnd - part)))
				Mask(view, part, partEnd);
			part = partEnd;
		}
		i = end;
	}
}

// A commit message without git's comment lines and what follows its
// scissors line.
void MaskCommitComments(std::string& view)
{
	for (size_t line = 0; line < view.size(); line = NextLine(view, line)) {
		if (view[line] != '#')
			continue;
		if (StartsAt(view, line, "# ------------------------ >8 ------------------------")) {
			Mask(view, line, view.size());
			return;
		}
		Mask(view, line, LineEndFrom(view, line));
	}
}

// Leading spaces (at most `limit`) of the line at `at`.
size_t Indent(std::string_view text, size_t at, size_t limit)
{
	size_t n = 0;
	while (n < limit && at + n < text.size() && text[at + n] == ' ')
		n++;
	return n;
}

bool IsBlankLine(std::string_view text, size_t line)
{
	for (size_t i = line; i < text.size() && !IsLineEnd(text[i]); i++) {
		if (text[i] != ' ' && text[i] != '\t')
			return false;
	}
	return true;
}

bool IsListItem(std::string_view text, size_t line)
{
	size_t i = line + Indent(text, line, 3);
	if (i < text.size() && (text[i] == '-' || text[i] == '*' || text[i] == '+'))
		return i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t');
	size_t digits = i;
	while (digits < text.size() && IsDigit(text[digits]))
		digits++;
	return digits > i && digits + 1 < text.size() && (text[digits] == '.' || text[digits] == ')') && text[digits + 1] == ' ';
}

// The front matter at the start: a "---" (or "+++") line up to the next
// "---" or "..." (or "+++") line; its end, or 0 when there is none.
size_t FrontMatterEnd(std::string_view text)
{
	const bool dashes = StartsAt(text, 0, "---");
	if (!dashes && !StartsAt(text, 0, "+++"))
		return 0;
	if (!IsBlankLine(text, 3))
		return 0;
	for (size_t line = NextLine(text, 0); line < text.size(); line = NextLine(text, line)) {
		const bool closes = dashes ? StartsAt(text, line, "---") || StartsAt(text, line, "...") : StartsAt(text, line, "+++");
		if (closes && IsBlankLine(text, line + 3))
			return NextLine(text, line);
	}
	return 0;
}

// The fence that opens at the line at `line` ("```" or "~~~", at least
// three), or an empty view.
std::string_view FenceAt(std::string_view text, size_t line)
{
	const size_t at = line + Indent(text, line, 3);
	if (at >= text.size() || (text[at] != '`' && text[at] != '~'))
		return std::string_view();
	size_t end = at;
	while (end < text.size() && text[end] == text[at])
		end++;
	return end - at >= 3 ? text.substr(at, end - at) : std::string_view();
}

// Inline code, link targets, autolinks, tags and comments within the lines
// [from, to) of Markdown prose.
void MaskMarkdownInline(std::string& view, size_t from, size_t to)
{
	const std::string_view text(view);
	size_t i = from;
	while (i < to) {
		const char c = text[i];
		if (c == '`') {
			size_t run = i;
			while (run < to && text[run] == '`')
				run++;
			const size_t ticks = run - i;
			size_t close = run;
			size_t found = std::string::npos;
			while (close < to) {
				if (text[close] != '`') {
					close++;
					continue;
				}
				size_t closeEnd = close;
				while (closeEnd < to && text[closeEnd] == '`')
					closeEnd++;
				if (closeEnd - close == ticks) {
					found = closeEnd;
					break;
				}
				close = closeEnd;
			}
			const size_t end = found == std::string::npos ? run : found;
			Mask(view, i, end);
			i = end;
		} else if (c == ']' && i + 1 < to && text[i + 1] == '(') {
			size_t end = i + 2;
			int depth = 1;
			while (end < to && !IsLineEnd(text[end]) && depth > 0) {
				if (text[end] == '(')
					depth++;
				else if (text[end] == ')')
					depth--;
				end++;
			}
			Mask(view, i + 1, end);
			i = end;
		} else if (c == '<' && StartsAt(text, i, "<!--")) {
			size_t end = text.find("-->", i + 4);
			end = end == std::string::npos || end + 3 > to ? to : end + 3;
			Mask(view, i, end);
			i = end;
		} else if (c == '<' && i + 1 < to && (IsAsciiLetter(text[i + 1]) || text[i + 1] == '/')) {
			size_t end = i + 1;
			while (end < to && !IsLineEnd(text[end]) && text[end] != '>' && text[end] != '<')
				end++;
			if (end < to && text[end] == '>') {
				Mask(view, i, end + 1);
				i = end + 1;
			} else {
				i++;
			}
		} else {
			i++;
		}
	}
}

// A link reference definition: "[label]: target".
bool IsReferenceDefinition(std::string_view text, size_t line)
{
	size_t i = line + Indent(text, line, 3);
	if (i >= text.size() || text[i] != '[')
		return false;
	const size_t end = LineEndFrom(text, i);
	const size_t close = text.substr(0, end).find("]:", i);
	return close != std::string::npos && close > i + 1;
}

void MaskMarkdown(std::string& view)
{
	const std::string_view text(view);
	size_t line = FrontMatterEnd(text);
	Mask(view, 0, line);
	// The open fence's character and length (the view is masked as it goes).
	char fence = 0;
	size_t fenceLength = 0;
	bool previousBlank = true;
	bool inList = false;
	size_t proseStart = line;
	while (line < text.size()) {
		const size_t next = NextLine(text, line);
		const bool blank = IsBlankLine(text, line);
		bool code = false;
		if (fence != 0) {
			code = true;
			const std::string_view closing = FenceAt(text, line);
			if (!closing.empty() && closing[0] == fence && closing.size() >= fenceLength
				&& IsBlankLine(text, line + Indent(text, line, 3) + closing.size()))
				fence = 0;
		} else if (std::string_view opening = FenceAt(text, line); !opening.empty()) {
			fence = opening[0];
			fenceLength = opening.size();
			code = true;
		} else if (!blank && previousBlank && !inList && (Indent(text, line, 4) == 4 || text[line] == '\t')) {
			code = true; // an indented code block
		} else if (IsReferenceDefinition(text, line)) {
			code = true;
		}
		if (!blank && !code) {
			if (IsListItem(text, line))
				inList = true;
			else if (previousBlank && Indent(text, line, 1) == 0)
				inList = false;
		}
		if (code) {
			MaskMarkdownInline(view, proseStart, line);
			Mask(view, line, next);
			proseStart = next;
			// A code line continues an indented block; a fence's lines do not count.
			previousBlank = fence == 0 ? previousBlank : false;
		} else {
			previousBlank = blank;
		}
		line = next;
	}
	MaskMarkdownInline(view, proseStart, text.size());
}

// Takes a string literal's body [from, to) into the view, escapes left out.
void KeepString(std::string& view, std::string_view text, size_t from, size_t to)
{
	Keep(view, text, from, to);
	for (size_t i = from; i < to; i++) {
		if (text[i] == '\\') {
			view[i] = '\0';
			if (i + 1 < to && !IsLineEnd(text[i + 1]))
				view[++i] = '\0';
		} else if (text[i] == '%' && i + 1 < to && IsAsciiLetter(text[i + 1])) {
			// A printf conversion.
			view[i] = '\0';
			view[++i] = '\0';
		}
	}
}

// Takes a block comment's body [from, to) into the view, without the
// margin of '*' that begins its lines.
void KeepBlockComment(std::string& view, std::string_view text, size_t from, size_t to)
{
	Keep(view, text, from, to);
	bool lineStart = false;
	for (size_t i = from; i < to; i++) {
		if (IsLineEnd(text[i])) {
			lineStart = true;
		} else if (lineStart && (text[i] == ' ' || text[i] == '\t')) {
			continue;
		} else if (lineStart && text[i] == '*') {
			view[i] = '\0';
			lineStart = false;
		} else {
			lineStart = false;
		}
	}
}

// The end of the string literal whose opening quote is at `at`: just past
// its closing quote, or at its line's end (the end for a backtick, which
// may span lines).
size_t StringEnd(std::string_view text, size_t at, std::string_view quote, bool spansLines)
{
	size_t i = at + quote.size();
	while (i < text.size()) {
		if (text[i] == '\\') {
			i += 2;
			continue;
		}
		if (StartsAt(text, i, quote))
			return i + quote.size();
		if (IsLineEnd(text[i]) && !spansLines)
			return i;
		i++;
	}
	return text.size();
}

void ScanCode(std::string& view, std::string_view text, const DocumentSyntax& syntax)
{
	size_t i = 0;
	if (StartsAt(text, 0, "#!"))
		i = LineEndFrom(text, 0);
	while (i < text.size()) {
		bool taken = false;
		for (const std::string& marker : syntax.lineComments) {
			if (StartsAt(text, i, marker)) {
				const size_t end = LineEndFrom(text, i);
				Keep(view, text, i + marker.size(), end);
				i = end;
				taken = true;
				break;
			}
		}
		for (size_t b = 0; !taken && b < syntax.blockComments.size(); b++) {
			const auto& [open, close] = syntax.blockComments[b];
			if (StartsAt(text, i, open)) {
				const size_t found = text.find(close, i + open.size());
				const size_t end = found == std::string::npos ? text.size() : found;
				KeepBlockComment(view, text, i + open.size(), end);
				i = found == std::string::npos ? end : end + close.size();
				taken = true;
			}
		}
		if (taken)
			continue;
		const char c = text[i];
		if (syntax.tripleQuotes && (StartsAt(text, i, "\"\"\"") || StartsAt(text, i, "'''"))) {
			const std::string_view quote = text.substr(i, 3);
			const size_t end = StringEnd(text, i, quote, true);
			KeepString(view, text, i + 3, StartsAt(text, end - 3, quote) && end >= i + 6 ? end - 3 : end);
			i = end;
		} else if (c != '\0' && strchr(syntax.stringQuotes.c_str(), c) != nullptr) {
			const size_t end = StringEnd(text, i, text.substr(i, 1), c == '`');
			const size_t bodyEnd = end > i + 1 && text[end - 1] == c ? end - 1 : end;
			KeepString(view, text, i + 1, bodyEnd);
			i = end;
		} else if (c != '\0' && strchr(syntax.charQuotes.c_str(), c) != nullptr) {
			// A character literal is left out; a lone quote is code.
			size_t close = i + 1;
			if (close < text.size() && text[close] == '\\')
				close += 2;
			else
				close += 1;
			while (close < text.size() && close < i + 12 && (uint8_t(text[close]) & 0xC0) == 0x80)
				close++;
			i = close < text.size() && text[close] == c ? close + 1 : i + 1;
		} else {
			i++;
		}
	}
}

} // namespace

DocumentSyntax SyntaxForDocument(std::string_view language, std::string_view uri)
{
	DocumentSyntax syntax;
	if (SyntaxNamed(Lowered(language), &syntax))
		return syntax;
	size_t slash = uri.find_last_of('/');
	const std::string name = Lowered(slash == std::string_view::npos ? uri : uri.substr(slash + 1));
	if (name == "cmakelists.txt")
		return SyntaxNamed("cmake", &syntax), syntax;
	const size_t dot = name.find_last_of('.');
	if (SyntaxNamed(dot == std::string::npos ? name : name.substr(dot + 1), &syntax))
		return syntax;
	syntax.kind = DocumentSyntax::SYNTAX_PROSE;
	return syntax;
}

std::string CheckedView(std::string_view text, const DocumentSyntax& syntax)
{
	std::string view;
	switch (syntax.kind) {
	case DocumentSyntax::SYNTAX_PLAIN:
		return std::string(text);
	case DocumentSyntax::SYNTAX_COMMIT:
		view = text;
		MaskCommitComments(view);
		return view;
	case DocumentSyntax::SYNTAX_PROSE:
	case DocumentSyntax::SYNTAX_HTML:
		view = text;
		break;
	case DocumentSyntax::SYNTAX_MARKDOWN:
		view = text;
		MaskMarkdown(view);
		break;
	case DocumentSyntax::SYNTAX_CODE:
		view.assign(text.size(), '\0');
		for (size_t i = 0; i < text.size(); i++) {
			if (IsLineEnd(text[i]))
				view[i] = text[i];
		}
		ScanCode(view, text, syntax);
		break;
	}
	MaskUrls(view);
	SplitIdentifiers(view);
	return view;
}
