#pragma once

// BInvoker: a message and a target; Invoke() sends a copy of the message to
// the target. Controls and list views derive from it.
//
// The invoker owns its message. Set it up and invoke it from one thread at a
// time (a view's invoker from its window's thread).

#include <memory>

#include "kit/app/Messenger.h"
#include "kit/support/SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

class BInvoker {
public:
	BInvoker();
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
	BInvoker(BMessage* message, BMessenger target);
	virtual ~BInvoker();
	BInvoker(const BInvoker&) = delete;
	BInvoker& operator=(const BInvoker&) = delete;

	// Takes ownership of `message` (null: none) and deletes the previous one.
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const { return fMessage.get(); }
	uint32 Command() const; // 0 without a message

	// A handler (in its looper) or a looper's preferred handler, as
	// BMessenger builds them: B_BAD_VALUE, B_BAD_HANDLER or
	// B_MISMATCHED_VALUES on a bad pair (the target is then cleared).
	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const { return fMessenger.IsTargetLocal(); }
	BHandler* Target(BLooper** looper = nullptr) const;
	BMessenger Messenger() const { return fMessenger; }

	// Replies to the invoked messages go to `handler` (null: the application).
	virtual status_t SetHandlerForReply(BHandler* handler);
	BHandler* HandlerForReply() const { return fReplyTo; }

	status_t SetTimeout(bigtime_t timeout);
	bigtime_t Timeout() const { return fTimeout; }

	// Sends a copy of `message`, or of the invoker's own message when null.
	// B_BAD_VALUE without either; otherwise what BMessenger::SendMessage says.
	virtual status_t Invoke(BMessage* message = nullptr);
	// As Invoke; `kind` is recorded for derived classes that tell watchers
	// apart. Returns what Invoke returns.
	status_t InvokeNotify(BMessage* message, uint32 kind = 0);
	uint32 InvokeKind() const { return fKind; }

private:
	std::unique_ptr<BMessage> fMessage;
	BMessenger fMessenger;
	BHandler* fReplyTo = nullptr;
	bigtime_t fTimeout = B_INFINITE_TIMEOUT;
	uint32 fKind = 0;
};
