#include "textport/TextportSession.h"

// Requests to a target (each waits for its reply):
//   size       B_GET_PROPERTY, direct specifier "Size"; reply "result" int32
//   text       B_GET_PROPERTY, range specifier "Text", "index" 0, "range"
//              the size; reply "result" string
//   highlight  B_SET_PROPERTY, "data" bool, reverse range specifier
//              (what 5) "BackgroundHilite", "index" a, "range" a - b;
//              reply "error" int32, 0 when done
//   delete     B_SET_PROPERTY, reverse range "Text", "index" a, "range" a - b
//   insert     B_SET_PROPERTY, "data" string, reverse range "Text",
//              "index" b, "range" the length of the new text
// The specifier messages hold "property", "index" and "range" in that order.

#include <cstring>
#include <new>
#include <string>

#include "checking/ApplyReplacement.h"
#include "checking/BlockText.h"
#include "checking/CheckRun.h"
#include "checking/CheckRunHost.h"
#include "checking/TextBoundary.h"
#include "dictionary/DictMemory.h"
#include "dictionary/StorageErrors.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/app/ProgramAlert.h"
#include "kit/app/Roster.h"
#include "kit/app/RosterFolder.h"
#include "kit/support/Errors.h"
#include "kit/support/MacRoman.h"
#include "textport/TextportProtocol.h"

std::atomic<uint8> clientCanHighlight{0};

namespace {

bigtime_t sReplyBound = kTextportReplyBound;
textport_started_hook sStartedHook = nullptr;
TextportSession* sActiveSession = nullptr;

constexpr int32 kReverseRange = B_REVERSE_RANGE_SPECIFIER;

BMessage RangeRequest(uint32 what, const char* property, int32 index, int32 range)
{
	BMessage request(what);
	BMessage specifier(kReverseRange);
	specifier.AddString("property", property);
	specifier.AddInt32("index", index);
	specifier.AddInt32("range", range);
	request.AddSpecifier(&specifier);
	return request;
}

// How the user knows the program that sent the request: its file's name,
// else its signature.
std::string NameOfClient(const BMessenger& client)
{
	app_info info;
	if (client.Team() < 0 || be_roster->GetRunningAppInfo(client.Team(), &info) != B_OK)
		return "the program that asked for the check";
	if (info.ref.name != nullptr && info.ref.name[0] != '\0')
		return info.ref.name;
	return info.signature;
}

void ReplaceInActiveClient(int32 position, const char* replacement, int32 replacedLength)
{
	if (sActiveSession != nullptr && currentBlockText != nullptr)
		sActiveSession->ReplaceInClient(replacement, currentBlockText + position, replacedLength);
}

} // namespace

bigtime_t SetTextportReplyBound(bigtime_t bound)
{
	const bigtime_t previous = sReplyBound;
	sReplyBound = bound;
	return previous;
}

textport_started_hook SetTextportStartedHook(textport_started_hook hook)
{
	const textport_started_hook previous = sStartedHook;
	sStartedHook = hook;
	return previous;
}

TextportSession* CurrentTextportSession()
{
	return sActiveSession;
}

TextportSession::TextportSession(BMessage* request)
{
	if (request == nullptr) {
		status = B_BAD_VALUE;
		return;
	}
	replyTo = request->ReturnAddress();
	request->FindInt32("Index", &requestIndex);

	type_code type;
	int32 count = 0;
	status_t result = request->GetInfo("Target", &type, &count);
	if (result != B_OK) {
		status = result;
		return;
	}
	if (type != B_MESSENGER_TYPE || count < 1) {
		status = B_BAD_TYPE;
		return;
	}
	targets = new (std::nothrow) BMessenger*[count]();
	if (targets == nullptr) {
		status = -1;
		return;
	}
	targetCount = count;
	for (int32 i = 0; i < count; i++) {
		targets[i] = new (std::nothrow) BMessenger();
		if (targets[i] == nullptr) {
			status = -1;
			return;
		}
		result = request->FindMessenger("Target", i, targets[i]);
		if (result != B_OK) {
			status = result;
			return;
		}
		// A client's messenger that does not name its process's start time
		// is held to the process that has the id now, so that a later
		// process given the id once the client is gone gets nothing.
		if (!targets[i]->TargetStartKnown() && !targets[i]->IsTargetLocal())
			targets[i]->SetTargetStart(process_start_time(targets[i]->Team()));
	}
	if (!replyTo.TargetStartKnown() && replyTo.Team() >= 0 && !replyTo.IsTargetLocal())
		replyTo.SetTargetStart(process_start_time(replyTo.Team()));
	clientName = NameOfClient(replyTo.Team() >= 0 ? replyTo : *targets[0]);

	sActiveSession = this;
	SetClientReplaceHook(ReplaceInActiveClient);
	checkRun.source = SOURCE_TEXTPORT;
	if (CheckRunHost* host = GetCheckRunHost())
		host->SetRunState(1);
	clientCanHighlight = 1;
	if (sStartedHook != nullptr)
		sStartedHook();
}

TextportSession::~TextportSession()
{
	if (sActiveSession == this) {
		sActiveSession = nullptr;
		SetClientReplaceHook(nullptr);
	}
	// Sent without waiting; a client that is gone simply never gets it.
	if (replyTo.Team() >= 0)
		replyTo.SendMessage(MSG_TEXTPORT_ENDED);
	for (int32 i = 0; i < targetCount && targets != nullptr; i++)
		delete targets[i];
	delete[] targets;
	delete currentTarget;
}

// #pragma mark - reading

int16 TextportSession::GetBlock(int16 block)
{
	if (block > targetCount || block < 1) {
		checkRun.documentFinished = 1;
		return -1;
	}
	if (block == targetCount)
		checkRun.documentFinished = 1;
	delete currentTarget;
	currentTarget = new (std::nothrow) BMessenger(*targets[block - 1]);
	if (currentTarget == nullptr)
		return -1;
	return FetchTargetText();
}

int16 TextportSession::FetchTargetText()
{
	if (clientGone)
		return -1;
	BMessage sizeRequest(B_GET_PROPERTY);
	sizeRequest.AddSpecifier("Size");
	BMessage sizeReply;
	reading = true;
	const status_t sent = Request(&sizeRequest, &sizeReply);
	reading = false;
	if (sent != B_OK && sent != B_TIMED_OUT)
		ShowAlert("Send failed in GetBlock");
	if (clientGone)
		return -1;
	int32 size = 0;
	if (sizeReply.FindInt32("result", &size) != B_OK || size < 0) {
		// Without its size the text cannot be asked for: a range past the
		// end of a text is refused.
		ShowAlert("Cannot get size in GetBlock");
		return -1;
	}

	BMessage textRequest(B_GET_PROPERTY);
	textRequest.AddSpecifier("Text", 0, size);
	BMessage textReply;
	Request(&textRequest, &textReply);
	const char* text = nullptr;
	ssize_t textSize = 0;
	if (clientGone || textReply.FindData("result", B_STRING_TYPE, reinterpret_cast<const void**>(&text), &textSize)
			!= B_OK || textSize < 1)
		return -1;

	// The client's bytes up to the string's terminating 0.
	auto boundary = std::make_unique<TextBoundary>(std::string(text, strnlen(text, size_t(textSize))));
	const std::string& engine = boundary->Engine();
	char* block = nullptr;
	int32 capacity = 0;
	if (engine.size() >= size_t(INT32_MAX) || !GrowBlock(block, capacity, int32(engine.size()) + 1))
		FatalProblem(10767);
	memcpy(block, engine.c_str(), engine.size() + 1);
	FreeBlock(currentBlockText);
	currentBlockText = block;
	currentBlockLength = int32(engine.size());
	fetchedEngineLength = currentBlockLength;
	fetched = std::move(boundary);
	return 1;
}

// #pragma mark - changing the client's text

int32 TextportSession::ClientDistance(int32 engineDistance) const
{
	if (fetched == nullptr)
		return engineDistance;
	const int32 sourceLength = int32(fetched->Source().size());
	int32 offset = fetchedEngineLength - engineDistance;
	if (offset < 0)
		offset = 0;
	if (offset > fetchedEngineLength)
		offset = fetchedEngineLength;
	return sourceLength - int32(fetched->SourceOffset(size_t(offset)));
}

bool TextportSession::ClientText(const char* replacement, int32 start, int32 length, std::string* text,
	std::string* whole) const
{
	if (fetched == nullptr) {
		*text = replacement;
		return true;
	}
	TextBoundary::Edit edit;
	edit.start = size_t(start);
	edit.length = size_t(length);
	edit.text = replacement;
	if (!fetched->Rebuild({edit}, whole))
		return false;
	const size_t before = fetched->SourceOffset(size_t(start));
	const size_t after = fetched->Source().size() - fetched->SourceOffset(size_t(start + length));
	*text = whole->substr(before, whole->size() - before - after);
	return true;
}

void TextportSession::ReplaceInClient(const char* replacement, const char* wordStart, int32 oldLength)
{
	if (replacement == nullptr || wordStart == nullptr || currentBlockText == nullptr)
		return;
	// Engine distances from the end of the block text, then the client's.
	const int32 off = int32(wordStart - currentBlockText);
	if (off < 0 || oldLength < 0 || oldLength > currentBlockLength - off)
		return;
	const int32 engineA = currentBlockLength - off;
	const int32 engineB = engineA - oldLength;
	const int32 a = ClientDistance(engineA);
	const int32 b = ClientDistance(engineB);
	std::string clientText;
	std::string clientWhole;
	if (!ClientText(replacement, fetchedEngineLength - engineA, oldLength, &clientText, &clientWhole))
		return; // nothing is sent that could lose the client's text

	if (!clientGone) {
		BMessage deleteRequest = RangeRequest(B_SET_PROPERTY, "Text", a, a - b);
		BMessage reply;
		Request(&deleteRequest, &reply); // the reply's "error" is not acted on
	}
	SetClientHighlight(false, 0, 0);
	if (!clientGone) {
		BMessage insertRequest = RangeRequest(B_SET_PROPERTY, "Text", b, int32(clientText.size()));
		insertRequest.AddString("data", clientText);
		BMessage reply;
		Request(&insertRequest, &reply);
	}
	// The map to the client's bytes follows the local copy, so that a later
	// word before, inside or across this replacement maps to where it now
	// lies in the client; words after it keep their distances either way.
	if (SpliceText(replacement, engineA, engineB) && fetched != nullptr) {
		fetched = std::make_unique<TextBoundary>(std::move(clientWhole), fetched->Encoding());
		fetchedEngineLength = int32(fetched->Engine().size());
	}
}

bool TextportSession::SpliceText(const char* replacement, int32 a, int32 b)
{
	const int32 length = int32(strlen(currentBlockText));
	const int32 replacementLength = int32(strlen(replacement));
	if (a < b || a > length || b < 0)
		return false;
	const int32 newSize = length + replacementLength - (a - b) + 1;
	char* text = nullptr;
	int32 capacity = 0;
	if (!GrowBlock(text, capacity, newSize))
		return false; // the client is changed; the local copy stays as it was
	memcpy(text, currentBlockText, size_t(length - a));
	memcpy(text + length - a, replacement, size_t(replacementLength));
	memcpy(text + length - a + replacementLength, currentBlockText + length - b, size_t(b) + 1);
	FreeBlock(currentBlockText);
	currentBlockText = text;
	currentBlockLength = newSize - 1;
	return true;
}

void TextportSession::HighlightInClient(const char* start, const char* end, const char* text)
{
	if (start == nullptr || end == nullptr || text == nullptr)
		return;
	const int32 length = int32(strlen(text));
	const int32 a = ClientDistance(length - int32(start - text));
	const int32 b = ClientDistance(length - int32(end - text));
	SetClientHighlight(false, 0, 0);
	SetClientHighlight(true, a, b);
}

void TextportSession::SetClientHighlight(bool on, int32 a, int32 b)
{
	if (clientGone)
		return;
	BMessage request = RangeRequest(B_SET_PROPERTY, "BackgroundHilite", a, a - b);
	// "data" after the specifier, as the wire format lists the fields.
	request.AddBool("data", on);
	BMessage reply;
	const status_t sent = Request(&request, &reply);
	int32 error = B_OK;
	// A reply without "error" counts as done.
	if (sent != B_OK || (reply.FindInt32("error", &error) == B_OK && error != 0))
		clientCanHighlight = 0;
}

// #pragma mark - requests

status_t TextportSession::Request(BMessage* request, BMessage* reply)
{
	if (clientGone || currentTarget == nullptr)
		return B_BAD_PORT_ID;
	const status_t status = currentTarget->SendMessage(request, reply, sReplyBound, sReplyBound);
	if (status == B_TIMED_OUT || status == B_BAD_PORT_ID)
		EndForGoneClient(status);
	return status;
}

void TextportSession::EndForGoneClient(status_t status)
{
	if (clientGone)
		return;
	clientGone = true;
	clientCanHighlight = 0;
	RequestStop();
	// Everything the client had not read yet is given up.
	checkRun.documentFinished = 1;
	std::string text = "\"";
	text += Utf8ToMacRomanShown(clientName);
	text += "\"";
	if (status == B_TIMED_OUT)
		text += " did not answer, so the check of its text has ended.";
	else if (!reading)
		text += " has quit, so the check of its text has ended.";
	else
		return; // told as "Send failed in GetBlock"
	ShowAlert(text.c_str());
}
