#pragma once

// TextportSession: one client's batch request, from its 'Btch' message until
// the check run finishes or the client withdraws ('TPAb'). Block n of the
// run's document is the text of the client's n-th target; the session reads
// it with scripting requests, highlights the questioned words in the client
// and writes every replacement straight into the client's text.
//
// Positions sent to the client are distances from the end of its text, in
// the client's own bytes (UTF-8, or the bytes of a text that is not), with
// 32-bit arithmetic: the engine text the run sees (Mac Roman) maps back to
// the client's bytes through the block's TextBoundary, which follows every
// replacement. Because both the run's items and the requests count from the
// end, a replacement leaves the positions of the words after it, nearer the
// end, as they were.
//
// Every request waits for the client's reply at most kTextportReplyBound
// (SetTextportReplyBound). A client that does not answer in time, or has
// quit, ends the session: the run is stopped, the user is told which
// program it was, and nothing more is sent to it but 'TPtp'.
//
// Threads: everything runs on the application's thread (the check run, the
// application's handlers, the spelling dialog's presentation code the run
// calls). The spelling dialog's thread only reads clientCanHighlight.

#include <atomic>
#include <memory>
#include <string>

#include "kit/app/Messenger.h"
#include "kit/support/SupportDefs.h"

class BMessage;
class TextBoundary;

// How long a request waits for the client's reply.
constexpr bigtime_t kTextportReplyBound = 5000000;
// Changes the bound (tests lower it); returns the previous one.
bigtime_t SetTextportReplyBound(bigtime_t bound);

// Set when a session starts; cleared the first time the client refuses a
// highlight. The spelling dialog shows the questioned word in its own context
// view while it is clear.
extern std::atomic<uint8> clientCanHighlight;

class TextportSession {
public:
	// From the batch request; status is 0 when the session started, and the
	// run then starts on the next pulse.
	explicit TextportSession(BMessage* request);
	// Sends 'TPtp' to the request's return address.
	virtual ~TextportSession();

	// The block reader for the Textport source: 1 read (currentBlockText
	// holds the engine text), -1 no such block or the text could not be had.
	int16 GetBlock(int16 block);
	// Replaces `oldLength` engine bytes at `wordStart` (inside
	// currentBlockText) with `replacement` (Mac Roman), in the client and in
	// the local copy.
	void ReplaceInClient(const char* replacement, const char* wordStart, int32 oldLength);
	// Highlights the engine range [start, end) of `text` (the block's engine
	// text) in the client, after removing the previous highlight.
	void HighlightInClient(const char* start, const char* end, const char* text);
	// One highlight request with distances from the end in client bytes.
	void SetClientHighlight(bool on, int32 a, int32 b);

	// The program that sent the request, as the user knows it.
	const std::string& ClientName() const { return clientName; }
	// The client stopped answering or quit; nothing more is sent to it.
	bool ClientGone() const { return clientGone; }

	int32 requestIndex = 0;
	int32 targetCount = 0;
	BMessenger** targets = nullptr;
	int32 status = 0;
	BMessenger* currentTarget = nullptr;
	BMessenger replyTo;

private:
	int16 FetchTargetText();
	// The local copy follows the client: engine distances from the end.
	// False when the copy could not be changed.
	bool SpliceText(const char* replacement, int32 a, int32 b);
	// A request to currentTarget and its reply within the bound. Ends the
	// session when the client does not answer or is gone.
	status_t Request(BMessage* request, BMessage* reply);
	void EndForGoneClient(status_t status);
	// Client bytes from the end of the text for an engine distance from the
	// end of the block text.
	int32 ClientDistance(int32 engineDistance) const;
	// The client's bytes for replacing engine range [start, start + length)
	// of the client's text with `replacement` (`text`), and the client's
	// whole text after it (`whole`; untouched before the first fetch).
	// False when the range is not inside the text.
	bool ClientText(const char* replacement, int32 start, int32 length, std::string* text,
		std::string* whole) const;

	std::string clientName;
	bool clientGone = false;
	bool reading = false; // the size request of GetBlock is on its way
	// The client's text of the current block, as fetched and changed by
	// every replacement since, and the length of its engine text.
	std::unique_ptr<TextBoundary> fetched;
	int32 fetchedEngineLength = 0;
};

// Told when a session has started, so that the spelling dialog can show its
// context view and come to the front. Null by default; returns the previous.
typedef void (*textport_started_hook)();
textport_started_hook SetTextportStartedHook(textport_started_hook hook);

// The session that started last and is not yet deleted (the one of the
// check run's Textport source), or null.
TextportSession* CurrentTextportSession();
