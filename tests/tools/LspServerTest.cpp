// The language server as a client sees it: frames in, answers and
// diagnostics out. Each case is a session, a table of messages sent and
// what must come back: the answer to a request, or the diagnostics last
// published for the document a notification named. An expected JSON value
// matches when every member it names is there and equal (arrays item by
// item, and of the same length).

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "checking/CheckRun.h"
#include "checking/OptionFlags.h"
#include "tests/support/TempDictionary.h"
#include "tools/lxq/LspDocument.h"
#include "tools/lxq/LspFrames.h"
#include "tools/lxq/LspServer.h"

using json = nlohmann::json;

namespace {

bool Matches(const json& actual, const json& expected, std::string* where)
{
	if (expected.is_object()) {
		if (!actual.is_object())
			return false;
		for (const auto& [name, value] : expected.items()) {
			if (!actual.contains(name) || !Matches(actual[name], value, where)) {
				*where = "/" + name + *where;
				return false;
			}
		}
		return true;
	}
	if (expected.is_array()) {
		if (!actual.is_array() || actual.size() != expected.size())
			return false;
		for (size_t i = 0; i < expected.size(); i++) {
			if (!Matches(actual[i], expected[i], where)) {
				*where = "/" + std::to_string(i) + *where;
				return false;
			}
		}
		return true;
	}
	return actual == expected;
}

// One exchange: `send` is a message or raw bytes (a string); `expect`, when
// not null, what the answer (for a request), the last message of a method
// (when it names one) or the document's diagnostics (for a notification)
// must match.
struct Step {
	json send;
	json expect;
};

class LspSessionTest : public testing::Test {
protected:
	static void SetUpTestSuite() { InitCheckEngine(); }

	void SetUp() override
	{
		options = OptionFlags();
		ASSERT_TRUE(BuildTestDictionary(fDictionary, {"the", "quick", "brown", "fox", "is", "a", "word", "and", "see", "at"}));
	}

	void TearDown() override
	{
		BAutolock lock(DictStoreLock);
		DictClose();
	}

	LspServer::Setup ServerSetup()
	{
		LspServer::Setup setup;
		setup.defaultDictionary = fDictionary;
		setup.saveWord = [this](const std::string& path, const std::string& word) { fSaved.emplace_back(path, word); };
		return setup;
	}

	// Runs the steps on a new server; returns it for a last look.
	void Run(const char* name, const std::vector<Step>& steps)
	{
		std::vector<json> out;
		LspServer server(ServerSetup(), [&out](const std::string& body) { out.push_back(json::parse(body)); });
		LspFrameReader reader;
		for (size_t i = 0; i < steps.size(); i++) {
			const Step& step = steps[i];
			out.clear();
			reader.Append(step.send.is_string() ? step.send.get<std::string>() : LspFrame(step.send.dump()));
			std::string body;
			for (LspFrameReader::Result r; (r = reader.Next(&body)) != LspFrameReader::FRAME_NEEDS_MORE;) {
				if (r == LspFrameReader::FRAME_BODY)
					server.Receive(body);
				else
					server.ReceiveDamaged(body);
			}
			server.Publish();
			fExited = server.Exited();
			fStatus = server.ExitStatus();
			if (step.expect.is_null())
				continue;
			json actual;
			if (step.send.is_object() && step.send.contains("id")) {
				for (const json& each : out) {
					if (each.contains("id") && each["id"] == step.send["id"])
						actual = each;
				}
			} else if (step.expect.is_object() && step.expect.contains("method")) {
				for (const json& each : out) {
					if (each.value("method", "") == step.expect["method"])
						actual = each;
				}
			} else {
				const std::string uri = step.send.is_object() ? step.send["params"]["textDocument"].value("uri", "") : "";
				for (const json& each : out) {
					if (each.value("method", "") == "textDocument/publishDiagnostics" && (uri.empty() || each["params"]["uri"] == uri))
						actual = each["params"]["diagnostics"];
				}
				if (actual.is_null() && !out.empty())
					actual = out.back();
			}
			std::string where;
			EXPECT_TRUE(Matches(actual, step.expect, &where))
				<< name << ", step " << i << " at " << where << ":\n  got " << actual.dump() << "\n  wanted " << step.expect.dump();
		}
	}

	TempFolder fFolder{"lxq-lsp"};
	std::string fDictionary = fFolder.PathOf("test.lxqd");
	std::vector<std::pair<std::string, std::string>> fSaved;
	bool fExited = false;
	int fStatus = -1;
};

json Request(int id, const char* method, json params = json::object())
{
	return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

json Notification(const char* method, json params = json::object())
{
	return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

json Initialize(json encodings = nullptr, json initializationOptions = nullptr)
{
	json params = {{"capabilities", json::object()}};
	if (!encodings.is_null())
		params["capabilities"]["general"]["positionEncodings"] = std::move(encodings);
	if (!initializationOptions.is_null())
		params["initializationOptions"] = std::move(initializationOptions);
	return Request(1, "initialize", std::move(params));
}

json Open(const char* uri, const char* language, const std::string& text)
{
	return Notification("textDocument/didOpen",
		{{"textDocument", {{"uri", uri}, {"languageId", language}, {"version", 1}, {"text", text}}}});
}

json At(int line, int character)
{
	return {{"line", line}, {"character", character}};
}

json Span(int line, int from, int to)
{
	return {{"start", At(line, from)}, {"end", At(line, to)}};
}

json Change(const char* uri, json range, const char* text)
{
	return Notification("textDocument/didChange",
		{{"textDocument", {{"uri", uri}, {"version", 2}}}, {"contentChanges", {{{"range", range}, {"text", text}}}}});
}

json Spelling(json range)
{
	return {{"range", std::move(range)}, {"severity", 3}, {"source", "lexiquette"}, {"code", "Spelling error"},
		{"message", "Spelling error"}};
}

json Error(int code)
{
	return {{"error", {{"code", code}}}};
}

TEST_F(LspSessionTest, Lifecycle)
{
	Run("lifecycle", {
		{Request(7, "textDocument/codeAction"), Error(-32002)},
		{Initialize(), {{"result", {{"capabilities", {{"positionEncoding", "utf-16"},
			{"textDocumentSync", {{"openClose", true}, {"change", 2}}}}}}}}},
		{Notification("initialized"), nullptr},
		{Request(2, "no/such/method"), Error(-32601)},
		{Request(3, "initialize"), Error(-32602)},
		{"Content-Length: lots\r\n\r\n", {{"id", nullptr}, {"error", {{"code", -32700}}}}},
		{LspFrame("{\"jsonrpc\":\"2.0\",\"id\":4,"), {{"id", nullptr}, {"error", {{"code", -32700}}}}},
		{"Content-Length: 2\r\n\r\n[]", {{"error", {{"code", -32600}}}}},
		{Request(5, "shutdown"), {{"id", 5}, {"result", nullptr}}},
		{Request(6, "textDocument/codeAction"), Error(-32600)},
		{Notification("exit"), nullptr},
	});
	EXPECT_TRUE(fExited);
	EXPECT_EQ(fStatus, 0);
	Run("exit without shutdown", {{Initialize(), nullptr}, {Notification("exit"), nullptr}});
	EXPECT_TRUE(fExited);
	EXPECT_EQ(fStatus, 1);
}

TEST_F(LspSessionTest, PositionsInTheClientsEncoding)
{
	// An emoji (two UTF-16 units, four bytes) and two CJK characters (one
	// unit, three bytes each) before the word.
	const std::string text = "\xF0\x9F\x98\x80 \xE4\xB8\xAD\xE6\x96\x87 The brwon fox";
	const struct {
		json offered;
		const char* chosen;
		int start;
	} cases[] = {
		{nullptr, "utf-16", 10},
		{json{"utf-16"}, "utf-16", 10},
		{json{"utf-32", "utf-8", "utf-16"}, "utf-8", 16},
	};
	for (const auto& each : cases) {
		Run(each.chosen, {
			{Initialize(each.offered), {{"result", {{"capabilities", {{"positionEncoding", each.chosen}}}}}}},
			{Open("file:///e.txt", "plaintext", text), {Spelling(Span(0, each.start, each.start + 5))}},
			// An edit given in the same encoding: the word after the emoji.
			{Change("file:///e.txt", Span(0, each.start, each.start + 5), "brown"), json::array()},
		});
	}
}

TEST_F(LspSessionTest, ChangesCodeActionsAndCommands)
{
	const char* a = "file:///a.txt";
	const char* b = "file:///b.txt";
	Run("edit", {
		{Initialize(), nullptr},
		{Open(a, "plaintext", "The quick brwon fox.\n\nIs a wrod.\n"), {Spelling(Span(0, 10, 15)), Spelling(Span(2, 5, 9))}},
		{Open(b, "plaintext", "See the brwon fox.\n"), {Spelling(Span(0, 8, 13))}},
		// Two characters in, one out, on the first line: the rest moves.
		{Change(a, Span(0, 0, 3), "A"), {Spelling(Span(0, 8, 13)), Spelling(Span(2, 5, 9))}},
		{Request(2, "textDocument/codeAction", {{"textDocument", {{"uri", a}}}, {"range", Span(2, 6, 6)},
			{"context", {{"diagnostics", json::array()}}}}),
			{{"result", {
				{{"title", "Replace with \"word\""}, {"kind", "quickfix"}, {"isPreferred", true},
					{"edit", {{"changes", {{a, {{{"range", Span(2, 5, 9)}, {"newText", "word"}}}}}}}}},
				{{"title", "Add \"wrod\" to the dictionary"},
					{"command", {{"command", "lexiquette.addWord"}, {"arguments", {"wrod"}}}}},
				{{"title", "Skip \"wrod\" in this document"},
					{"command", {{"command", "lexiquette.skipWord"}, {"arguments", {a, "wrod"}}}}},
			}}}},
		// Skipped in one document only; added, in every one.
		{Request(3, "workspace/executeCommand", {{"command", "lexiquette.skipWord"}, {"arguments", {a, "brwon"}}}),
			{{"result", nullptr}}},
		{Notification("textDocument/didSave", {{"textDocument", {{"uri", a}}}}), {Spelling(Span(2, 5, 9))}},
		{Notification("textDocument/didSave", {{"textDocument", {{"uri", b}}}}), {Spelling(Span(0, 8, 13))}},
		{Request(4, "workspace/executeCommand", {{"command", "lexiquette.addWord"}, {"arguments", {"brwon"}}}),
			{{"result", nullptr}}},
		{Notification("textDocument/didSave", {{"textDocument", {{"uri", b}}}}), json::array()},
		{Request(5, "workspace/executeCommand", {{"command", "lexiquette.addWord"}, {"arguments", {"two words"}}}),
			Error(-32602)},
		{Request(6, "workspace/executeCommand", {{"command", "lexiquette.skipWord"}, {"arguments", {"file:///c", "x"}}}),
			Error(-32602)},
		{Notification("textDocument/didClose", {{"textDocument", {{"uri", b}}}}), json::array()},
	});
	ASSERT_EQ(fSaved.size(), 1u);
	EXPECT_EQ(fSaved[0], std::make_pair(fDictionary, std::string("brwon")));
}

TEST_F(LspSessionTest, MarkdownCodeAndSettings)
{
	const std::string markdown = "---\ntitle: Teh\n---\n# A brwon fox\n\n```sh\nsee wrod\n```\n\nSee `wrod` at [a](http://wrod.x).\n";
	Run("markdown", {
		{Initialize(nullptr, {{"lexiquette", {{"options", {{"CheckDup", false}}}}}}), nullptr},
		{Open("file:///r.md", "markdown", markdown), {Spelling(Span(3, 4, 9))}},
		// Only comments and strings of code; options by name.
		{Open("file:///x.py", "python", "brwon = 'a wrod' # the fox fox\n"), {Spelling(Span(0, 11, 15))}},
		{Notification("workspace/didChangeConfiguration", {{"settings", {{"lexiquette", {{"options", {{"CheckDup", true}}}}}}}}),
			nullptr},
		{Notification("textDocument/didSave", {{"textDocument", {{"uri", "file:///x.py"}}}}),
			{Spelling(Span(0, 11, 15)), {{"range", Span(0, 23, 30)}, {"severity", 4}, {"message", "Repeated word"}}}},
	});
}

TEST_F(LspSessionTest, DictionaryNamedByTheClient)
{
	const std::string other = fFolder.PathOf("other.lxqd");
	ASSERT_TRUE(BuildTestDictionary(other, {"the", "brwon", "fox"}));
	const char* a = "file:///a.txt";
	const json saved = Notification("textDocument/didSave", {{"textDocument", {{"uri", a}}}});
	auto configure = [](const std::string& dictionary) {
		return Notification("workspace/didChangeConfiguration", {{"settings", {{"dictionary", dictionary}}}});
	};
	Run("dictionary", {
		{Initialize(nullptr, {{"dictionary", other}}), {{"result", {{"capabilities", {{"positionEncoding", "utf-16"}}}}}}},
		{Open(a, "plaintext", "The brwon fox."), json::array()},
		// A dictionary that cannot be opened: a warning, and the one in use stays.
		{configure("/no/such/dictionary.lxqd"), {{"method", "window/showMessage"}, {"params", {{"type", 2}}}}},
		{saved, json::array()},
		{configure(fDictionary), nullptr},
		{saved, {Spelling(Span(0, 4, 9))}},
	});
}

TEST(LspDocumentTest, ChangeRechecksOnlyItsParagraph)
{
	TempDictionary dictionary({"a", "word"}, "lxq-lsp-doc", DICT_READ_ONLY);
	InitCheckEngine();
	// Forty paragraphs, each of its own text.
	std::string text;
	size_t twentieth = 0;
	for (int i = 0; i < 40; i++) {
		if (i == 20)
			twentieth = text.size();
		text += "A wrod";
		for (int j = 0; j < i; j++)
			text += " a word";
		text += ".\n\n";
	}
	LspDocument document("file:///p.txt", "plaintext", 1, text);
	BAutolock lock(DictStoreLock);
	document.Refresh();
	EXPECT_EQ(document.Problems().size(), 40u);
	// A character into the twentieth paragraph; then the same text again.
	document.Replace(twentieth + 9, twentieth + 9, "x");
	document.Refresh();
	EXPECT_EQ(document.ParagraphsChecked(), 1u);
	EXPECT_EQ(document.Problems().size(), 41u);
	document.Replace(twentieth + 9, twentieth + 10, "");
	document.Refresh();
	EXPECT_EQ(document.ParagraphsChecked(), 1u);
	EXPECT_EQ(document.Problems().size(), 40u);
}

} // namespace

TEST(LspDocumentTest, ReplaceKeepsTheRestOfTheText)
{
	// Edits that grow the text past its room, shrink it and fill it up,
	// anywhere in it; each is checked against the same edit of a string.
	const std::string start = "first line\nsecond line\n\nthird";
	const struct {
		size_t from;
		size_t to;
		std::string text;
	} edits[] = {
		{0, 0, std::string(5000, 'a')},
		{100, 4900, "b\n"},
		{0, 5, ""},
		{7, 7, std::string(20000, 'c') + "\n"},
		{15000, 200000, "end\n"},
	};
	LspDocument document("file:///r.txt", "plaintext", 1, start);
	std::string expected = start;
	for (const auto& edit : edits) {
		document.Replace(edit.from, edit.to, edit.text);
		const size_t to = std::min(edit.to, expected.size());
		expected.replace(std::min(edit.from, to), to - std::min(edit.from, to), edit.text);
		ASSERT_EQ(document.Text(), expected);
		// Lines are found where they now are.
		const size_t lastLine = std::count(expected.begin(), expected.end(), '\n');
		EXPECT_EQ(document.OffsetAt({lastLine, 0}, POSITION_UTF8), expected.rfind('\n') + 1);
	}
}
