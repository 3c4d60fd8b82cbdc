#pragma once

// BMessenger: the address of a handler in a looper. It holds the looper's
// team (process id) and tokens, never pointers, so a messenger whose target
// is gone fails with an error and never touches freed memory.
//
// Thread safety: a messenger is a small value; any thread may copy it and
// send through it.
//
// A target in this process is found through the kit's token table at each
// send. A target in another process (its team is not ours) is reached through
// the installed RemoteTransport (RemoteTransport.h); without one every call
// to it fails with B_BAD_PORT_ID.
//
// Flattened form (inside messages), big-endian: int32 team, int32 looper
// token, int32 handler token, int32 flags (bit 0: the looper's preferred
// handler; bit 1: bits 2 to 31 hold the low 30 bits of the target process's
// start time, process_start_time). 16 bytes.
//
// A process id is given again once its process is gone, and the tokens of
// a program's loopers come out the same in each run, so team and tokens
// alone may name a later process. A messenger that knows its target's
// start time (every one the kit makes: to this process, from the roster,
// unflattened from one that knew it) reaches only that process: the
// transport refuses it once another process has the id, and a process
// refuses a message addressed to another start time than its own. One
// without (made by another program, or with SetTo for another process)
// reaches whichever process has the id.

#include <string>

#include "kit/support/SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

class BMessenger {
public:
	static constexpr size_t kFlattenedSize = 16;

	BMessenger();
	// A messenger to `handler`, or to `looper` (its preferred handler) when
	// handler is null. `result`, when given, receives B_OK, B_BAD_VALUE (both
	// null), B_BAD_HANDLER (the handler is in no looper) or B_MISMATCHED_VALUES
	// (it is in another looper than `looper`).
	BMessenger(const BHandler* handler, const BLooper* looper = nullptr, status_t* result = nullptr);
	// A messenger to the running application of `signature` (any, when
	// null) with process id `team` (any, when negative), found in the
	// roster. `result`: B_OK, B_BAD_VALUE (neither given) or
	// B_BAD_TEAM_ID (no such application runs).
	BMessenger(const char* signature, int32 team, status_t* result = nullptr);
	BMessenger(const BMessenger& other) = default;
	BMessenger& operator=(const BMessenger& other) = default;
	~BMessenger();

	bool IsValid() const; // the target looper still exists
	bool IsTargetLocal() const;
	BHandler* Target(BLooper** looper) const; // only for local targets; may be null
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	// Asynchronous: B_OK once queued, B_BAD_PORT_ID when the target is gone.
	status_t SendMessage(uint32 command, BHandler* replyTo = nullptr) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr, bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	status_t SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	// Synchronous: waits for the reply (at most replyTimeout): B_OK with the
	// reply, also when the receiver deleted the message without answering (the
	// reply is then a B_NO_REPLY message); B_TIMED_OUT; B_BAD_PORT_ID or
	// B_BAD_HANDLER when the target is gone; B_MESSAGE_TO_SELF when called on
	// the target looper's own thread, which could never answer.
	status_t SendMessage(uint32 command, BMessage* reply) const;
	status_t SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
		bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

	// The same team, tokens and handler choice; start times are not compared.
	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }

	int32 Team() const { return fTeam; }
	int32 LooperToken() const { return fLooperToken; }
	int32 HandlerToken() const { return fHandlerToken; }
	bool UsesPreferredHandler() const { return fPreferred; }

	// Builds a messenger from its parts (used by the kit and by unflattening).
	// A messenger to this process knows its start time; one to another
	// does not until SetTargetStart.
	void SetTo(int32 team, int32 looperToken, int32 handlerToken, bool preferred);
	// The target process's start time (process_start_time); negative: not known.
	void SetTargetStart(int64 startTime);
	bool TargetStartKnown() const { return fStartKnown; }
	// Whether a process started at `startTime` may be the target: the start
	// time is not known, or it is this one (-1, no process, never is).
	bool MatchesTargetStart(int64 startTime) const;

	void FlattenTo(uint8* out) const; // kFlattenedSize bytes
	void UnflattenFrom(const uint8* in); // kFlattenedSize bytes

private:
	int32 fTeam = -1;
	int32 fLooperToken = -1;
	int32 fHandlerToken = -1;
	bool fPreferred = false;
	bool fStartKnown = false;
	uint32 fStart = 0; // the low 30 bits of the target's start time
};
