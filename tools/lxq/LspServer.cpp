#include "tools/lxq/LspServer.h"

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "checking/OptionFlags.h"
#include "checking/ProblemKinds.h"
#include "checking/WordItem.h"
#include "dictionary/DictStore.h"
#include "kit/support/Autolock.h"
#include "kit/support/Errors.h"
#include "kit/support/MacRoman.h"
#include "tools/lxq/LspDocument.h"
#include "tools/lxq/PersonalWords.h"
#include "tools/lxq/TextCheck.h"
#include "tools/lxq/ToolDictionary.h"

using json = nlohmann::json;

namespace {

// JSON-RPC and protocol error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;

constexpr int kSeverityInformation = 3;
constexpr int kSeverityHint = 4;

constexpr const char* kSource = "lexiquette";
constexpr const char* kAddWordCommand = "lexiquette.addWord";
constexpr const char* kSkipWordCommand = "lexiquette.skipWord";
// Quick fixes offered for one problem, and problems given actions in one
// answer, at most.
constexpr size_t kMaxFixes = 8;
constexpr size_t kMaxProblemsPerAnswer = 16;
// Blocks of at least this many bytes are mapped on their own.
constexpr int kMappedBlock = 256 << 10;
// The heap is trimmed after this many bytes of text were checked.
constexpr size_t kTrimAfter = 256 << 10;
// The longest word the dictionary stores, in Mac Roman bytes.
constexpr size_t kMaxWordBytes = 50;

// Bad parameters: thrown by the handlers, answered as kInvalidParams.
struct BadParams {
	std::string why;
};

std::string Dump(const json& message)
{
	return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool IsSpelling(const DocumentProblem& problem)
{
	return (problem.errType & KIND_SPELLING) != 0 && problem.isDouble == 0;
}

const json& Member(const json& object, const char* name)
{
	static const json kNull;
	if (!object.is_object())
		return kNull;
	auto it = object.find(name);
	return it == object.end() ? kNull : *it;
}

std::string StringMember(const json& object, const char* name)
{
	const json& value = Member(object, name);
	if (!value.is_string())
		throw BadParams{std::string(name) + " is not a string"};
	return value.get<std::string>();
}

// The same, moved out of a message that needs it no more (a document's
// text is the largest part of a message).
std::string TakeStringMember(json& object, const char* name)
{
	if (!Member(object, name).is_string())
		throw BadParams{std::string(name) + " is not a string"};
	return std::move(object[name].get_ref<std::string&>());
}

TextPosition ReadPosition(const json& position)
{
	const json& line = Member(position, "line");
	const json& character = Member(position, "character");
	if (!line.is_number_unsigned() || !character.is_number_unsigned())
		throw BadParams{"a position needs line and character"};
	return TextPosition{line.get<size_t>(), character.get<size_t>()};
}

// Settings are ours, or under "lexiquette" among those of other servers.
const json& OwnSettings(const json& settings)
{
	const json& own = Member(settings, "lexiquette");
	return own.is_object() ? own : settings;
}

const char* EncodingName(PositionEncoding encoding)
{
	switch (encoding) {
	case POSITION_UTF8:
		return "utf-8";
	case POSITION_UTF16:
		return "utf-16";
	case POSITION_UTF32:
		return "utf-32";
	}
	return "utf-16";
}

// The dictionary named by the client: a path, or the name of an installed
// dictionary (or of its language).
std::string DictionaryPath(const std::string& name)
{
	if (name.find('/') != std::string::npos) {
		if (name.rfind("~/", 0) == 0) {
			const char* home = getenv("HOME");
			return std::string(home != nullptr ? home : "") + name.substr(1);
		}
		return name;
	}
	const std::string found = FindInstalledDictionary(name);
	return found.empty() ? name : found;
}

} // namespace

struct LspServer::Impl {
	Impl(Setup setup, Sender send) : setup(std::move(setup)), send(std::move(send)) {}

	void Send(const json& message) { send(Dump(message)); }
	void Log(const std::string& text)
	{
		if (setup.log)
			setup.log(text);
		else
			fprintf(stderr, "lxq: lsp: %s\n", text.c_str());
	}
	void Answer(const json& id, json result) { Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}); }
	void Fail(const json& id, int code, const std::string& text)
	{
		Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}});
	}
	void Notify(const char* method, json params)
	{
		Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
	}

	void Dispatch(json& message);
	json Call(const std::string& method, const json& params, bool* known);
	void Notification(const std::string& method, json& params);

	json Initialize(const json& params);
	std::vector<std::string> ApplySettings(const json& settings);
	bool OpenDictionary(const std::string& path, std::string* why);
	void Open(json& params);
	void Change(json& params);
	void Close(const json& params);
	json CodeActions(const json& params);
	json ExecuteCommand(const json& params);

	LspDocument* Find(const json& textDocument);
	void Checked(LspDocument& document);
	bool Wanted(const LspDocument& document, const DocumentProblem& problem) const;
	json Diagnostic(const LspDocument& document, const DocumentProblem& problem) const;
	void AppendDiagnostic(std::string& out, const LspDocument& document, const DocumentProblem& problem) const;
	json Range(const LspDocument& document, size_t start, size_t end) const;
	void PublishDocument(LspDocument& document);
	void ForgetAll();

	Setup setup;
	Sender send;
	bool initialized = false;
	bool shutdown = false;
	bool exited = false;
	PositionEncoding encoding = POSITION_UTF16;
	std::string dictionaryPath;
	// Language ids to check; every language when empty.
	std::set<std::string> languages;
	// Documents by address, with their language ids.
	std::map<std::string, std::unique_ptr<LspDocument>> documents;
	std::map<std::string, std::string> documentLanguages;
	std::set<std::string> pending;
	// Words added in this session, accepted at once.
	WordSet added;
	// Bytes checked since the heap was last trimmed.
	size_t checkedBytes = 0;
};

LspServer::LspServer(Setup setup, Sender send)
	: fImpl(std::make_unique<Impl>(std::move(setup), std::move(send)))
{
}

LspServer::~LspServer() = default;

bool LspServer::Exited() const
{
	return fImpl->exited;
}

int LspServer::ExitStatus() const
{
	return fImpl->shutdown ? 0 : 1;
}

void LspServer::MapLargeBlocks()
{
	mallopt(M_MMAP_THRESHOLD, kMappedBlock);
}

std::string LspServer::ShowMessage(int type, const std::string& text)
{
	return Dump({{"jsonrpc", "2.0"}, {"method", "window/showMessage"}, {"params", {{"type", type}, {"message", text}}}});
}

void LspServer::Receive(std::string_view body)
{
	json message = json::parse(body, nullptr, false);
	if (message.is_discarded()) {
		fImpl->Fail(nullptr, kParseError, "the message is not JSON");
		return;
	}
	fImpl->Dispatch(message);
}

void LspServer::ReceiveDamaged(std::string_view why)
{
	fImpl->Fail(nullptr, kParseError, "damaged frame: " + std::string(why));
}

void LspServer::Publish()
{
	Impl& server = *fImpl;
	const std::set<std::string> pending = std::move(server.pending);
	server.pending.clear();
	for (const std::string& uri : pending) {
		auto it = server.documents.find(uri);
		if (it != server.documents.end())
			server.PublishDocument(*it->second);
	}
	// The check run's copies are gone: the heap's free pages go back too.
	if (server.checkedBytes >= kTrimAfter) {
		malloc_trim(0);
		server.checkedBytes = 0;
	}
}

void LspServer::Impl::Dispatch(json& message)
{
	const json& id = Member(message, "id");
	const bool validId = id.is_string() || id.is_number_integer();
	const json& method = Member(message, "method");
	if (!message.is_object() || Member(message, "jsonrpc") != "2.0" || (!id.is_null() && !validId)) {
		Fail(validId ? id : json(), kInvalidRequest, "not a JSON-RPC 2.0 message");
		return;
	}
	if (!method.is_string()) {
		// A response to a request of ours (we send none), or nothing.
		if (message.contains("result") || message.contains("error"))
			return;
		Fail(validId ? id : json(), kInvalidRequest, "a message without a method");
		return;
	}
	const std::string name = method.get<std::string>();
	json noParams;
	json& params = message.contains("params") ? message["params"] : noParams;
	if (!validId) {
		try {
			Notification(name, params);
		} catch (const BadParams& bad) {
			Log(name + ": " + bad.why);
		} catch (const json::exception& error) {
			Log(name + ": " + error.what());
		}
		return;
	}
	if (!initialized && name != "initialize") {
		Fail(id, kServerNotInitialized, "the server is not initialized");
		return;
	}
	if (shutdown) {
		Fail(id, kInvalidRequest, "the server is shut down");
		return;
	}
	try {
		bool known = true;
		json result = Call(name, params, &known);
		if (known)
			Answer(id, std::move(result));
		else
			Fail(id, kMethodNotFound, "no method " + name);
	} catch (const BadParams& bad) {
		Fail(id, kInvalidParams, bad.why);
	} catch (const json::exception& error) {
		Fail(id, kInvalidParams, error.what());
	}
}

json LspServer::Impl::Call(const std::string& method, const json& params, bool* known)
{
	if (method == "initialize")
		return Initialize(params);
	if (method == "shutdown") {
		shutdown = true;
		return nullptr;
	}
	if (method == "textDocument/codeAction")
		return CodeActions(params);
	if (method == "workspace/executeCommand")
		return ExecuteCommand(params);
	*known = false;
	return nullptr;
}

void LspServer::Impl::Notification(const std::string& method, json& params)
{
	if (method == "exit") {
		exited = true;
		return;
	}
	if (!initialized || shutdown)
		return;
	if (method == "textDocument/didOpen")
		Open(params);
	else if (method == "textDocument/didChange")
		Change(params);
	else if (method == "textDocument/didClose")
		Close(params);
	else if (method == "textDocument/didSave") {
		if (LspDocument* document = Find(Member(params, "textDocument")))
			pending.insert(document->Uri());
	} else if (method == "workspace/didChangeConfiguration") {
		for (const std::string& warning : ApplySettings(OwnSettings(Member(params, "settings"))))
			send(ShowMessage(2, warning));
		ForgetAll();
	}
}

json LspServer::Impl::Initialize(const json& params)
{
	if (initialized)
		throw BadParams{"initialize was sent twice"};
	const json& offered = Member(Member(Member(params, "capabilities"), "general"), "positionEncodings");
	encoding = POSITION_UTF16;
	if (offered.is_array()) {
		for (const json& each : offered) {
			if (each == "utf-8")
				encoding = POSITION_UTF8;
		}
	}
	std::vector<std::string> warnings = ApplySettings(OwnSettings(Member(params, "initializationOptions")));
	if (!DictIsOpen()) {
		std::string why;
		if (!OpenDictionary(setup.defaultDictionary, &why))
			throw BadParams{"lexiquette: the dictionary " + why};
	}
	for (const std::string& warning : warnings)
		send(ShowMessage(2, warning));
	initialized = true;
	json capabilities = {
		{"positionEncoding", EncodingName(encoding)},
		{"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
		{"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
		{"executeCommandProvider", {{"commands", {kAddWordCommand, kSkipWordCommand}}}},
	};
	return {{"capabilities", capabilities}, {"serverInfo", {{"name", kSource}, {"version", LXQ_VERSION}}}};
}

bool LspServer::Impl::OpenDictionary(const std::string& path, std::string* why)
{
	BAutolock lock(DictStoreLock);
	int32 error = 0;
	const std::string previous = dictionaryPath;
	const dict_open_status status = DictOpenFile(path.c_str(), DICT_READ_ONLY, &error);
	if (status == DICT_OPEN_OK) {
		dictionaryPath = path;
		return true;
	}
	if (why != nullptr)
		*why = path + (status == DICT_OPEN_INVALID ? ": not a dictionary" : std::string(": ") + strerror_status(error));
	// Opening closed the dictionary in use: take it up again.
	if (!previous.empty() && DictOpenFile(previous.c_str(), DICT_READ_ONLY, &error) != DICT_OPEN_OK)
		dictionaryPath.clear();
	return false;
}

std::vector<std::string> LspServer::Impl::ApplySettings(const json& settings)
{
	std::vector<std::string> warnings;
	if (!settings.is_object())
		return warnings;
	const json& dictionary = Member(settings, "dictionary");
	if (dictionary.is_string() && !setup.fixedDictionary) {
		const std::string path = DictionaryPath(dictionary.get<std::string>());
		std::string why;
		if (path != dictionaryPath && !OpenDictionary(path, &why))
			warnings.push_back("lexiquette: the dictionary " + why);
	}
	const json& flags = Member(settings, "options");
	if (flags.is_object()) {
		for (const auto& [name, value] : flags.items()) {
			uint8 OptionFlags::*flag = FindOption(name.c_str());
			const bool on = value == true || value == "on";
			if (flag == nullptr || !(on || value == false || value == "off")) {
				warnings.push_back("lexiquette: the option " + name + " is not an option's name with true or false");
				continue;
			}
			options.*flag = on ? 1 : 0;
		}
	}
	const json& names = Member(settings, "languages");
	if (names.is_array()) {
		languages.clear();
		for (const json& each : names) {
			if (each.is_string())
				languages.insert(each.get<std::string>());
		}
	}
	return warnings;
}

LspDocument* LspServer::Impl::Find(const json& textDocument)
{
	auto it = documents.find(StringMember(textDocument, "uri"));
	return it == documents.end() ? nullptr : it->second.get();
}

void LspServer::Impl::Open(json& params)
{
	const json& item = Member(params, "textDocument");
	const std::string uri = StringMember(item, "uri");
	const json& language = Member(item, "languageId");
	const json& version = Member(item, "version");
	const std::string languageId = language.is_string() ? language.get<std::string>() : std::string();
	const int64_t number = version.is_number_integer() ? version.get<int64_t>() : 0;
	documents[uri] = std::make_unique<LspDocument>(uri, languageId, number, TakeStringMember(params["textDocument"], "text"));
	documentLanguages[uri] = languageId;
	pending.insert(uri);
}

void LspServer::Impl::Change(json& params)
{
	const json& item = Member(params, "textDocument");
	LspDocument* document = Find(item);
	if (document == nullptr)
		throw BadParams{"a change to a document that is not open"};
	const json& changes = Member(params, "contentChanges");
	if (!changes.is_array())
		throw BadParams{"contentChanges is not an array"};
	for (json& change : params["contentChanges"]) {
		std::string text = TakeStringMember(change, "text");
		const json& range = Member(change, "range");
		if (range.is_null()) {
			document->ReplaceAll(std::move(text));
			continue;
		}
		const size_t start = document->OffsetAt(ReadPosition(Member(range, "start")), encoding);
		const size_t end = document->OffsetAt(ReadPosition(Member(range, "end")), encoding);
		document->Replace(std::min(start, end), std::max(start, end), text);
	}
	const json& version = Member(item, "version");
	if (version.is_number_integer())
		document->SetVersion(version.get<int64_t>());
	pending.insert(document->Uri());
}

void LspServer::Impl::Close(const json& params)
{
	const std::string uri = StringMember(Member(params, "textDocument"), "uri");
	if (documents.erase(uri) == 0)
		return;
	documentLanguages.erase(uri);
	pending.erase(uri);
	Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
}

void LspServer::Impl::Checked(LspDocument& document)
{
	if (!languages.empty() && languages.count(documentLanguages[document.Uri()]) == 0)
		return;
	BAutolock lock(DictStoreLock);
	checkedBytes += document.Refresh();
}

bool LspServer::Impl::Wanted(const LspDocument& document, const DocumentProblem& problem) const
{
	if (!IsSpelling(problem))
		return true;
	const std::string word = MacRomanToUtf8(problem.question);
	return !WordSetAccepts(added, word) && !WordSetAccepts(document.SkippedWords(), word);
}

json LspServer::Impl::Range(const LspDocument& document, size_t start, size_t end) const
{
	const TextPosition from = document.PositionAt(start, encoding);
	const TextPosition to = document.PositionAt(end, encoding);
	return {{"start", {{"line", from.line}, {"character", from.character}}},
		{"end", {{"line", to.line}, {"character", to.character}}}};
}

json LspServer::Impl::Diagnostic(const LspDocument& document, const DocumentProblem& problem) const
{
	const char* kind = ProblemKindText(problem.errType, problem.isDouble);
	return {{"range", Range(document, problem.start, problem.end)},
		{"severity", IsSpelling(problem) ? kSeverityInformation : kSeverityHint}, {"code", kind},
		{"source", kSource}, {"message", kind}};
}

void LspServer::Impl::AppendDiagnostic(std::string& out, const LspDocument& document,
	const DocumentProblem& problem) const
{
	const TextPosition from = document.PositionAt(problem.start, encoding);
	const TextPosition to = document.PositionAt(problem.end, encoding);
	const std::string kind = Dump(ProblemKindText(problem.errType, problem.isDouble));
	out += "{\"range\":{\"start\":{\"line\":" + std::to_string(from.line) + ",\"character\":"
		+ std::to_string(from.character) + "},\"end\":{\"line\":" + std::to_string(to.line)
		+ ",\"character\":" + std::to_string(to.character) + "}},\"severity\":"
		+ std::to_string(IsSpelling(problem) ? kSeverityInformation : kSeverityHint) + ",\"code\":" + kind
		+ ",\"source\":\"" + kSource + "\",\"message\":" + kind + "}";
}

void LspServer::Impl::PublishDocument(LspDocument& document)
{
	Checked(document);
	// Written out here rather than built as JSON values: a large document
	// has thousands of diagnostics, published after every change.
	std::string body = "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\",\"params\":{\"uri\":"
		+ Dump(document.Uri()) + ",\"version\":" + std::to_string(document.Version()) + ",\"diagnostics\":[";
	bool first = true;
	for (const DocumentProblem& problem : document.Problems()) {
		if (!Wanted(document, problem))
			continue;
		if (!first)
			body += ',';
		first = false;
		AppendDiagnostic(body, document, problem);
	}
	body += "]}}";
	send(body);
}

void LspServer::Impl::ForgetAll()
{
	for (auto& [uri, document] : documents) {
		document->Forget();
		pending.insert(uri);
	}
}

json LspServer::Impl::CodeActions(const json& params)
{
	LspDocument* document = Find(Member(params, "textDocument"));
	json actions = json::array();
	if (document == nullptr)
		return actions;
	const json& range = Member(params, "range");
	const size_t from = document->OffsetAt(ReadPosition(Member(range, "start")), encoding);
	const size_t to = document->OffsetAt(ReadPosition(Member(range, "end")), encoding);
	Checked(*document);
	BAutolock lock(DictStoreLock);
	size_t answered = 0;
	for (const DocumentProblem& problem : document->Problems()) {
		if (problem.start > std::max(from, to) || problem.end < std::min(from, to) || !Wanted(*document, problem))
			continue;
		if (answered++ == kMaxProblemsPerAnswer)
			break;
		const json diagnostic = Diagnostic(*document, problem);
		const std::vector<std::string> fixes = ProblemSuggestions(problem.Decision());
		for (size_t i = 0; i < fixes.size() && i < kMaxFixes; i++) {
			json edit = {{"range", diagnostic["range"]}, {"newText", fixes[i]}};
			actions.push_back({{"title", "Replace with \"" + fixes[i] + "\""}, {"kind", "quickfix"},
				{"diagnostics", {diagnostic}}, {"isPreferred", i == 0},
				{"edit", {{"changes", {{document->Uri(), {edit}}}}}}});
		}
		if (!IsSpelling(problem))
			continue;
		const std::string word = MacRomanToUtf8(problem.question);
		const std::string add = "Add \"" + word + "\" to the dictionary";
		const std::string skip = "Skip \"" + word + "\" in this document";
		actions.push_back({{"title", add}, {"kind", "quickfix"}, {"diagnostics", {diagnostic}},
			{"command", {{"title", add}, {"command", kAddWordCommand}, {"arguments", {word}}}}});
		actions.push_back({{"title", skip}, {"kind", "quickfix"}, {"diagnostics", {diagnostic}},
			{"command", {{"title", skip}, {"command", kSkipWordCommand}, {"arguments", {document->Uri(), word}}}}});
	}
	return actions;
}

json LspServer::Impl::ExecuteCommand(const json& params)
{
	const std::string command = StringMember(params, "command");
	const json& arguments = Member(params, "arguments");
	const bool add = command == kAddWordCommand;
	if (!add && command != kSkipWordCommand)
		throw BadParams{"no command " + command};
	const size_t wordAt = add ? 0 : 1;
	if (!arguments.is_array() || arguments.size() != wordAt + 1 || !arguments[wordAt].is_string())
		throw BadParams{command + " takes " + (add ? "a word" : "a document and a word")};
	const std::string utf8 = arguments[wordAt].get<std::string>();
	std::string word;
	bool fits = !utf8.empty() && Utf8ToMacRoman(utf8, &word) && word.size() <= kMaxWordBytes;
	for (char c : word)
		fits = fits && uint8(c) > ' ';
	if (!fits)
		throw BadParams{"\"" + utf8 + "\" is not a word the dictionary can hold"};
	if (add) {
		if (added.Insert(utf8) && setup.saveWord)
			setup.saveWord(dictionaryPath, utf8);
		for (auto& [uri, document] : documents)
			pending.insert(uri);
		return nullptr;
	}
	if (!arguments[0].is_string())
		throw BadParams{"the document is not a string"};
	auto it = documents.find(arguments[0].get<std::string>());
	if (it == documents.end())
		throw BadParams{"the document is not open"};
	it->second->SkippedWords().Insert(utf8);
	pending.insert(it->first);
	return nullptr;
}
