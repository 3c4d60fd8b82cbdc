#pragma once

// BLooper: a thread with a message queue; the handlers added to it receive
// their messages on that thread.
//
// Threads and locks:
// - A new looper is locked by the thread that made it; Run() starts the
//   looper's thread and releases that lock. Until Run() messages queue up.
// - PostMessage may be called from any thread and never waits for the
//   looper's lock: it copies the message into the queue and wakes the loop.
// - The loop takes the queued messages all at once, under the queue's mutex,
//   and delivers them one by one holding the looper's lock (re-entrant, a
//   BLocker): filters, then DispatchMessage, then the message is deleted
//   unless DetachCurrentMessage took it.
// - Another thread calls into the looper or its handlers only while holding
//   Lock(). Handlers are added, removed and re-filtered with the lock held
//   (AddHandler and RemoveHandler take it themselves).
// - Quit() on the looper's thread ends the loop after the current message;
//   the thread then deletes the looper. Quit() from another thread asks the
//   loop to end, gives up all of that thread's locks on the looper and waits
//   until the looper has been deleted. A looper that never ran is deleted at
//   once. Never delete a running looper directly.
// - Once a looper is deleted, messengers to it fail with B_BAD_PORT_ID, and
//   messages still queued are deleted (waiting senders get B_NO_REPLY).
// - After each message it delivered (its lock let go), once it runs and once
//   it is deleted, a looper notes a ChangeNotice, which is what a thread
//   waiting for another looper's state wakes on.
//
// Pulses: a derived class (BApplication, BWindow) may ask for a B_PULSE
// message at a fixed interval. At most one pulse is queued at a time, so a
// busy looper is never flooded with them.

#include <atomic>
#include <memory>
#include <vector>

#include "kit/app/Handler.h"
#include "kit/kernel/OS.h"
#include "kit/support/SupportDefs.h"

class BMessage;
class BMessageFilter;
struct LooperPort;
struct LooperQueueItem;

// The queue grows as needed; the capacity is accepted for compatibility.
#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

class BLooper : public BHandler {
public:
	explicit BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY,
		int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	~BLooper() override;

	// Queues a copy of the message for `handler` (null: the preferred
	// handler); replies go to `replyTo` (null: the application).
	// B_MISMATCHED_VALUES when handler is not in this looper, B_BAD_VALUE
	// for a null message, B_BAD_PORT_ID when the looper is quitting.
	status_t PostMessage(uint32 command, BHandler* handler = nullptr, BHandler* replyTo = nullptr);
	status_t PostMessage(BMessage* message, BHandler* handler = nullptr, BHandler* replyTo = nullptr);

	// Called for each message after the filters, with the looper locked. The
	// default hands B_QUIT_REQUESTED for the looper to QuitRequested() (and
	// quits when it agrees) and everything else to handler->MessageReceived.
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	void MessageReceived(BMessage* message) override;

	// The message being dispatched (only on the looper's thread).
	BMessage* CurrentMessage() const { return fCurrentMessage; }
	// Takes the current message; the caller then owns (and deletes) it.
	BMessage* DetachCurrentMessage();

	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler); // the looper itself cannot be removed
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;

	// Messages posted without a handler go to the preferred handler, or to
	// the looper itself when there is none.
	BHandler* PreferredHandler() const { return fPreferred; }
	void SetPreferredHandler(BHandler* handler);

	// Starts the looper's thread and returns its id (a Linux thread id).
	// B_BAD_THREAD_STATE when it already runs.
	virtual thread_id Run();
	virtual void Quit();
	virtual bool QuitRequested(); // default true

	bool Lock();
	status_t LockWithTimeout(bigtime_t timeout);
	void Unlock();
	bool IsLocked() const; // by the calling thread
	thread_id LockingThread() const;
	int32 CountLocks() const;
	thread_id Thread() const; // -1 before Run

	// Calls that need the looper's lock say so with AssertLocked. In builds
	// with lock checks (Debug and the sanitizer builds, kLockChecks) a call
	// from a thread that does not hold the lock prints what was called and
	// aborts; other builds check nothing.
	void AssertLocked(const char* call) const;
#ifdef LXQ_LOCK_CHECKS
	static constexpr bool kLockChecks = true;
#else
	static constexpr bool kLockChecks = false;
#endif
	team_id Team() const;

	// Filters run for every message before the target handler's own.
	void AddCommonFilter(BMessageFilter* filter);
	bool RemoveCommonFilter(BMessageFilter* filter);
	void SetCommonFilterList(const std::vector<BMessageFilter*>& filters);
	const std::vector<BMessageFilter*>& CommonFilterList() const { return fCommonFilters; }

	// Messages queued (or taken by the loop) and not yet delivered. Pulses
	// count once they are queued.
	int32 CountQueuedMessages() const;
	// Waits until CountQueuedMessages() is at least `count`; false when
	// `timeout` passed first. For a thread that must know another thread's
	// post has arrived (while it holds the lock, say). Any thread.
	bool WaitForQueuedMessages(int32 count, bigtime_t timeout) const;

	// The running looper whose thread this is, or null.
	static BLooper* LooperForThread(thread_id thread);

protected:
	// 0 stops the pulses. May be called from any thread.
	void SetPulseInterval(bigtime_t interval);
	bigtime_t PulseInterval() const;

private:
	friend class BApplication;
	friend class BAutolock;
	friend class BMessenger;

	// Ends the loop without asking QuitRequested (posted by Quit()).
	static constexpr uint32 kQuitMessage = FourCC("_QIT");

	// Runs the loop on the calling thread until Quit; returns with the lock held.
	void Loop();
	bool WaitForMessages(std::vector<LooperQueueItem>* batch);
	void DeliverItem(LooperQueueItem& item);
	BHandler* ResolveTarget(const LooperQueueItem& item) const;
	// Runs the filters; false when one skipped the message.
	bool RunFilters(const std::vector<BMessageFilter*>& filters, BMessage* message, BHandler** target);
	// Follows the message's specifiers; false when the message left this looper
	// or was dealt with.
	bool ResolveSpecifiers(BMessage* message, BHandler** target);
	void HandleQuitRequest(BMessage* message);
	static void LooperThread(std::shared_ptr<LooperPort> port, BLooper* looper);

	std::shared_ptr<LooperPort> fPort;
	std::vector<BHandler*> fHandlers; // the looper itself first
	std::vector<BMessageFilter*> fCommonFilters;
	BHandler* fPreferred = nullptr;
	BMessage* fCurrentMessage = nullptr;
	int32 fPriority;
	std::atomic<bool> fRunCalled{false};
	std::atomic<bool> fTerminating{false};
};
