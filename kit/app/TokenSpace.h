#pragma once

// The app kit's private bookkeeping of handlers, loopers and waiting senders.
//
// Every BHandler gets a token from one process-wide table when it is made;
// tokens are never reused, so a token that names a deleted handler stays
// unknown forever. A looper's token is its handler token. Messengers carry
// tokens only and find their target here, under the table's mutex, so a
// sender never holds a pointer that the looper's deletion could free.
//
// A looper's queue and its lock live in a LooperPort that the looper shares
// with the table and with anyone who is sending to it at that moment. When
// the looper is deleted it closes the port: later sends fail with
// B_BAD_PORT_ID, and the port itself is freed when its last user lets go.
//
// A synchronous sender waits on a ReplySlot, also found by token. Whoever
// answers takes the slot out of the table first, so each slot is answered at
// most once, and a sender that gave up (time-out) is never answered.
//
// Messages are never destroyed while the table's or a port's mutex is held:
// a message's destructor may answer its waiting sender, which needs them.
//
// Every call may be made from any thread.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "kit/support/Locker.h"
#include "kit/support/SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;
class BMessenger;

// A message waiting in a looper's queue, with the handler it is for.
struct LooperQueueItem {
	std::unique_ptr<BMessage> message;
	int32 handlerToken = -1;
	bool preferred = false; // for the looper's preferred handler
	bool pulse = false; // the looper's own pulse
};

struct LooperPort {
	BLocker lock{"looper lock"}; // the looper's lock

	std::mutex mutex; // guards the fields below
	std::condition_variable wake; // something was queued, or the pulse rate changed
	std::condition_variable queued; // a message was posted (for WaitForQueuedMessages)
	std::deque<LooperQueueItem> queue;
	size_t taken = 0; // moved out of the queue by the loop and not yet delivered
	bool closed = false;
	bigtime_t pulseInterval = 0; // 0: no pulses
	bigtime_t nextPulse = 0; // system time of the next pulse
	bool pulsePending = false; // a pulse waits in the queue or is being handled
	bool loopDone = false; // the looper's own thread has deleted it
	std::condition_variable done;

	std::mutex threadMutex;
	std::condition_variable threadStarted;
	std::atomic<int32> thread{-1}; // the thread that runs the loop; -1 before Run

	// Queues the item and wakes the loop; B_BAD_PORT_ID once closed (the
	// message is then destroyed).
	status_t Push(LooperQueueItem item);
	// Closes the port and hands back whatever was still queued.
	std::deque<LooperQueueItem> Close();
	bool IsClosed();
};

struct ReplySlot {
	std::mutex mutex;
	std::condition_variable answered;
	bool done = false;
	std::unique_ptr<BMessage> reply;

	// Stores the answer (only the first one counts) and wakes the sender.
	void Answer(std::unique_ptr<BMessage> answer);
};

class TokenSpace {
public:
	static TokenSpace& Default();

	int32 NewHandlerToken(BHandler* handler);
	void RemoveHandlerToken(int32 token);
	// Records which looper the handler belongs to (-1: none).
	void SetHandlerLooper(int32 handlerToken, int32 looperToken);
	// The token of the handler's looper, or -1 (also for unknown handlers).
	int32 HandlerLooper(int32 handlerToken) const;

	void RegisterLooper(int32 looperToken, BLooper* looper, std::shared_ptr<LooperPort> port);
	// Forgets the looper's port; its handler token stays until ~BHandler.
	void UnregisterLooper(int32 looperToken);

	// The port of a living looper, or null.
	std::shared_ptr<LooperPort> Port(int32 looperToken) const;
	BLooper* Looper(int32 looperToken) const;
	// The handler if it still exists and belongs to that looper, else null.
	BHandler* Handler(int32 handlerToken, int32 looperToken) const;
	BLooper* LooperForThread(int32 thread) const;

	// Queues `message` for the messenger's local target: B_BAD_PORT_ID when
	// the looper is gone, B_BAD_HANDLER when the handler is gone or has left
	// it. The message is consumed either way.
	status_t Deliver(const BMessenger& target, std::unique_ptr<BMessage> message);

	int32 NewReplySlot(std::shared_ptr<ReplySlot>* slot);
	// Takes the slot out of the table; null when it was taken already.
	std::shared_ptr<ReplySlot> TakeReplySlot(int32 token);
	// Waits for the answer of a slot made by NewReplySlot, at most `timeout`
	// microseconds: the answer, or null and B_TIMED_OUT.
	std::unique_ptr<BMessage> WaitForReply(int32 token, const std::shared_ptr<ReplySlot>& slot,
		bigtime_t timeout, status_t* status);

private:
	TokenSpace() = default;

	struct Entry {
		BHandler* handler = nullptr;
		int32 looperToken = -1;
		BLooper* looper = nullptr; // set when the handler is a living looper
		std::shared_ptr<LooperPort> port;
	};

	mutable std::mutex fMutex;
	std::unordered_map<int32, Entry> fHandlers;
	std::unordered_map<int32, std::shared_ptr<ReplySlot>> fReplySlots;
	int32 fNextToken = 1;
};

// Microseconds of the monotonic clock, as system_time().
bigtime_t kit_monotonic_time();

// Answers the waiting sender of a message deleted without a reply with
// B_NO_REPLY (BMessage's abandoned-reply hook; MessageDelivery.cpp).
void answer_abandoned_message(BMessage* message);
