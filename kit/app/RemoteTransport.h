#pragma once

// The seam through which messengers reach other processes.
//
// A messenger whose team is not this process's hands every call to the
// installed transport. The transport carries the flattened message with its
// target tokens and return address to the other process; there it rebuilds
// the message (Unflatten keeps the return address and the sender's reply
// token) and hands it to deliver_local_message, so that the receiving looper
// sees IsSourceRemote() and SendReply comes back through SendReply below.
//
// Without a transport every such call fails with B_BAD_PORT_ID. Install it
// once, before other threads send; it must stay alive while installed. Its
// calls come from any thread.

#include "kit/support/SupportDefs.h"

class BMessage;
class BMessenger;

class RemoteTransport {
public:
	virtual ~RemoteTransport() = default;

	virtual bool IsValid(const BMessenger& target) = 0;
	// Sends `message` without waiting for a reply; replies go to `replyTo`.
	virtual status_t Send(const BMessenger& target, const BMessage& message, const BMessenger& replyTo,
		bigtime_t timeout) = 0;
	// Sends `message` and waits for the answer, as BMessenger::SendMessage
	// with a reply does.
	virtual status_t SendAndWait(const BMessenger& target, const BMessage& message, BMessage* reply,
		bigtime_t deliveryTimeout, bigtime_t replyTimeout) = 0;
	// Answers the sender waiting on `replyToken` in the process named by
	// `returnAddress` (its team).
	virtual status_t SendReply(const BMessenger& returnAddress, int32 replyToken, const BMessage& reply,
		bigtime_t timeout) = 0;
};

// Installs `transport` (null: none) and returns the previous one.
RemoteTransport* set_remote_transport(RemoteTransport* transport);
RemoteTransport* remote_transport();

// Queues `message` (taken over, return address and reply token as they are)
// for a target in this process. B_BAD_PORT_ID / B_BAD_HANDLER as for
// BMessenger::SendMessage; the message is deleted on failure.
status_t deliver_local_message(const BMessenger& target, BMessage* message);
