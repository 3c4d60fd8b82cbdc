#include "kit/app/Looper.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "kit/app/Handler.h"
#include "kit/app/Invoker.h"
#include "kit/app/Message.h"
#include "kit/app/MessageFilter.h"
#include "kit/app/Messenger.h"
#include "kit/support/Autolock.h"

namespace {

// Upper limit for waiting on another thread. The waits end as soon as their condition holds, so a
// passing run does not last this long, while a hang turns into a failed check.
constexpr auto kBound = std::chrono::seconds(5);

// What a handler saw of one message.
struct Seen {
	uint32 what = 0;
	// The start value -1 lies outside what the posting test sends (threads 0 to 3, seq 0 to 249),
	// so it cannot pass for a posted value.
	int32 thread = -1; // "thread" field
	int32 seq = -1; // "seq" field
	bool lockedByUs = false; // the looper was locked by the dispatching thread
	bool isReply = false;
	uint32 previous = 0; // Previous()->what for replies
	std::string handler;
};

// Records every message it receives; tests wait for a count with a bound.
class RecordingHandler : public BHandler {
public:
	explicit RecordingHandler(const char* name = "recorder") : BHandler(name) {}

	// Runs on the looper's thread. The record is built first and fMutex is taken just to store it.
	void MessageReceived(BMessage* message) override
	{
		Seen seen;
		seen.what = message->what;
		message->FindInt32("thread", &seen.thread);
		message->FindInt32("seq", &seen.seq);
		// IsLocked alone would also be true if some other thread held the lock. Comparing both the
		// locking thread and the looper's thread with gettid() shows that the loop thread itself
		// holds the lock while it dispatches.
		seen.lockedByUs = Looper() != nullptr && Looper()->IsLocked()
			&& Looper()->LockingThread() == int32(gettid()) && Looper()->Thread() == int32(gettid());
		seen.isReply = message->IsReply();
		seen.previous = message->Previous() != nullptr ? message->Previous()->what : 0;
		seen.handler = Name();
		std::lock_guard<std::mutex> guard(fMutex);
		fSeen.push_back(seen);
		fChanged.notify_all();
	}

	// False when fewer than `count` messages came within the bound.
	bool WaitFor(size_t count)
	{
		std::unique_lock<std::mutex> guard(fMutex);
		// The predicate is tested before sleeping and after each wakeup, so messages recorded
		// earlier count and a spurious wakeup does not end the wait. `count` is the total since
		// the handler was made, not since the last call.
		return fChanged.wait_for(guard, kBound, [&] { return fSeen.size() >= count; });
	}

	// Returns a copy, because the looper's thread may append to fSeen, and so move its elements,
	// while the caller is still reading.
	std::vector<Seen> Snapshot()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		return fSeen;
	}

private:
	std::mutex fMutex;
	std::condition_variable fChanged;
	std::vector<Seen> fSeen;
};

// Set once (a looper deleted, a message delivered); tests wait on it with a bound.
class Flag {
public:
	explicit operator bool() const { return fValue; }

	// Notifies under the mutex: a waiter that returns may destroy the flag.
	void Set()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fValue = true;
		fChanged.notify_all();
	}

	bool WaitFor()
	{
		std::unique_lock<std::mutex> guard(fMutex);
		return fChanged.wait_for(guard, kBound, [&] { return fValue.load(); });
	}

private:
	std::mutex fMutex;
	std::condition_variable fChanged;
	std::atomic<bool> fValue{false};
};

// Sets its flag when destroyed. As the first base of WatchedLooper it is
// destroyed last, once the looper is wholly gone.
struct SetOnDestruction {
	explicit SetOnDestruction(Flag* flag) : flag(flag) {}
	~SetOnDestruction() { flag->Set(); }
	Flag* flag;
};

// A looper that tells when it has been deleted.
class WatchedLooper : private SetOnDestruction, public BLooper {
public:
	explicit WatchedLooper(Flag* deleted) : SetOnDestruction(deleted), BLooper("watched") {}
};

// Starts a looper with a recording handler; quits it at the end.
class LooperFixture : public ::testing::Test {
protected:
	void SetUp() override
	{
		looper = new WatchedLooper(&deleted);
		handler = new RecordingHandler();
		// No Lock() is needed here: a new looper is already locked by the thread that made it, and
		// its loop has not started.
		looper->AddHandler(handler);
		ASSERT_GT(looper->Run(), 0);
	}

	void TearDown() override
	{
		// Once the looper is deleted the pointer dangles, so Lock and Quit are skipped.
		if (!deleted) {
			ASSERT_TRUE(looper->Lock());
			// Called from outside the loop thread, Quit returns after the looper is gone. That is
			// why `deleted` can be checked at once and the handler deleted without a lock.
			looper->Quit();
		}
		EXPECT_TRUE(deleted) << "the looper was not deleted by Quit()";
		delete handler;
	}

	Flag deleted;
	BLooper* looper = nullptr;
	RecordingHandler* handler = nullptr;
};

// Four threads post 250 messages each, 1000 in all, to one handler. They may interleave freely;
// the order is checked within each thread only.
TEST_F(LooperFixture, PostsFromSeveralThreadsAllArriveInOrderPerThread)
{
	constexpr int kThreads = 4;
	constexpr int kPerThread = 250;
	std::vector<std::thread> posters;
	for (int t = 0; t < kThreads; t++) {
		// `t` is captured by value because the loop changes it while the earlier posters are
		// running.
		posters.emplace_back([this, t] {
			for (int i = 0; i < kPerThread; i++) {
				BMessage message(FourCC("post"));
				message.AddInt32("thread", t);
				message.AddInt32("seq", i);
				ASSERT_EQ(looper->PostMessage(&message, handler), B_OK);
			}
		});
	}
	for (std::thread& poster : posters)
		poster.join();
	ASSERT_TRUE(handler->WaitFor(kThreads * kPerThread)) << "not every post arrived within the bound";

	// Holds the seq expected next from each thread. A thread seen for the first time gets 0 from
	// operator[], which is its first seq; after seq 0 the entry becomes 1. A lost, repeated or
	// swapped message breaks the match.
	std::map<int32, int32> next;
	for (const Seen& seen : handler->Snapshot()) {
		EXPECT_EQ(seen.seq, next[seen.thread]) << "out of order for thread " << seen.thread;
		next[seen.thread] = seen.seq + 1;
		EXPECT_TRUE(seen.lockedByUs) << "dispatched without the looper's lock";
	}
	// A message without a usable "thread" field would add a fifth key.
	EXPECT_EQ(next.size(), size_t(kThreads));
}

TEST_F(LooperFixture, LockIsReentrantAndExcludesOtherThreads)
{
	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(looper->CountLocks(), 2);
	EXPECT_EQ(looper->LockingThread(), int32(gettid()));

	// Posting never waits for the lock; delivery waits until we let go.
	ASSERT_EQ(looper->PostMessage(FourCC("wait"), handler), B_OK);
	status_t otherLock = B_OK;
	std::thread other([&] { otherLock = looper->LockWithTimeout(20000); });
	other.join();
	// The loop has had the lock's 20 ms to deliver, had it not waited.
	EXPECT_EQ(otherLock, B_TIMED_OUT);
	EXPECT_TRUE(handler->Snapshot().empty()) << "dispatched while another thread held the lock";

	looper->Unlock();
	EXPECT_TRUE(looper->IsLocked());
	looper->Unlock();
	EXPECT_FALSE(looper->IsLocked());
	ASSERT_TRUE(handler->WaitFor(1));
	{
		BAutolock lock(looper);
		EXPECT_TRUE(lock.IsLocked());
		EXPECT_TRUE(looper->IsLocked());
	}
	EXPECT_FALSE(looper->IsLocked());
}

TEST_F(LooperFixture, RemovedOrDeletedHandlerNoLongerReceives)
{
	RecordingHandler* doomed = new RecordingHandler("doomed");
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(doomed);
	looper->Unlock();
	// Both messengers are made while their handlers are attached, so the later failures come from
	// the removal and the deletion.
	BMessenger toHandler(handler);
	BMessenger toDoomed(doomed);
	ASSERT_TRUE(toHandler.IsValid());
	EXPECT_EQ(toHandler.Target(nullptr), handler);

	// Removed: posts and sends fail, and it gets nothing.
	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->RemoveHandler(handler));
	looper->Unlock();
	// The two ways of sending fail differently. PostMessage names a handler that no longer belongs
	// to this looper, which is a mismatch; the messenger still reaches the looper but finds no
	// such handler there.
	EXPECT_EQ(looper->PostMessage(FourCC("gone"), handler), B_MISMATCHED_VALUES);
	EXPECT_EQ(toHandler.SendMessage(FourCC("gone")), B_BAD_HANDLER);
	EXPECT_EQ(toHandler.Target(nullptr), nullptr);

	// Deleted: a messenger to it fails.
	ASSERT_TRUE(looper->Lock());
	// Deleted while still attached, hence under the lock: the loop thread cannot be dispatching to
	// it meanwhile.
	delete doomed;
	looper->Unlock();
	EXPECT_EQ(toDoomed.SendMessage(FourCC("gone")), B_BAD_HANDLER);

	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(handler); // TearDown deletes it
	looper->Unlock();
}

TEST(Looper, MessengerToQuitLooperFailsCleanly)
{
	Flag deleted;
	BLooper* looper = new WatchedLooper(&deleted);
	RecordingHandler* handler = new RecordingHandler();
	looper->AddHandler(handler);
	looper->Run();
	BMessenger toLooper(nullptr, looper);
	BMessenger toHandler(handler);
	ASSERT_TRUE(toLooper.IsValid());

	ASSERT_TRUE(looper->Lock());
	looper->Quit(); // from another thread: returns once the looper is deleted
	EXPECT_TRUE(deleted);
	EXPECT_EQ(handler->Looper(), nullptr);

	EXPECT_FALSE(toLooper.IsValid());
	EXPECT_EQ(toLooper.SendMessage(FourCC("dead")), B_BAD_PORT_ID);
	EXPECT_EQ(toHandler.SendMessage(FourCC("dead")), B_BAD_PORT_ID);
	BMessage message(FourCC("dead"));
	BMessage reply;
	EXPECT_EQ(toLooper.SendMessage(&message, &reply, B_INFINITE_TIMEOUT, 100000), B_BAD_PORT_ID);
	EXPECT_FALSE(toLooper.LockTarget());
	BLooper* target = looper;
	EXPECT_EQ(toHandler.Target(&target), nullptr);
	EXPECT_EQ(target, nullptr);
	delete handler;
}

// A synchronous message still queued when its handler is deleted, or when
// its looper quits, is never answered: its waiting sender gets B_NO_REPLY.
TEST(Looper, QueuedSynchronousMessageIsAnsweredWhenItsTargetGoes)
{
	enum class Goes { kHandler, kLooper };
	for (Goes goes : {Goes::kHandler, Goes::kLooper}) {
		SCOPED_TRACE(goes == Goes::kHandler ? "the handler is deleted" : "the looper quits");
		Flag deleted;
		BLooper* looper = new WatchedLooper(&deleted);
		RecordingHandler* target = new RecordingHandler("target");
		looper->AddHandler(target);
		ASSERT_GT(looper->Run(), 0);
		BMessenger toTarget(target);

		// Holding the looper's lock keeps the message from being delivered.
		ASSERT_TRUE(looper->Lock());
		BMessage reply;
		status_t sendStatus = B_ERROR;
		std::thread sender([&] {
			BMessage message(FourCC("sync"));
			sendStatus = toTarget.SendMessage(&message, &reply, B_INFINITE_TIMEOUT, 5000000);
		});
		EXPECT_TRUE(looper->WaitForQueuedMessages(1, 5000000)) << "the message did not reach the queue";
		if (goes == Goes::kHandler) {
			delete target;
			target = nullptr;
			looper->Unlock();
		} else {
			looper->Quit(); // from another thread: returns once the looper is deleted
			EXPECT_TRUE(deleted);
		}
		sender.join();
		EXPECT_EQ(sendStatus, B_OK);
		EXPECT_EQ(reply.what, uint32(B_NO_REPLY));
		if (target != nullptr) {
			delete target;
		} else {
			ASSERT_TRUE(looper->Lock());
			looper->Quit();
		}
	}
}

TEST(Looper, QuitRequestFromAMessengerEndsTheLoop)
{
	Flag deleted;
	BLooper* looper = new WatchedLooper(&deleted);
	looper->Run();
	BMessenger messenger(nullptr, looper);
	BMessage reply;
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
	bool result = false;
	EXPECT_EQ(reply.FindBool("result", &result), B_OK);
	EXPECT_TRUE(result);
	ASSERT_TRUE(deleted.WaitFor()) << "the looper did not delete itself after accepting the quit request";
	EXPECT_FALSE(messenger.IsValid());
}

TEST(Looper, NeverRunLooperIsDeletedByQuit)
{
	Flag deleted;
	BLooper* looper = new WatchedLooper(&deleted);
	EXPECT_TRUE(looper->IsLocked()) << "a new looper is locked by its maker";
	BMessenger messenger(nullptr, looper);
	EXPECT_EQ(messenger.SendMessage(FourCC("queu")), B_OK); // queued, never delivered
	looper->Quit();
	EXPECT_TRUE(deleted);
	EXPECT_EQ(messenger.SendMessage(FourCC("dead")), B_BAD_PORT_ID);
}

// Answers by `what`; see the cases below.
class ReplyingHandler : public BHandler {
public:
	ReplyingHandler() : BHandler("replier") {}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case FourCC("echo"): {
				BMessage reply(FourCC("rply"));
				int32 value = 0;
				message->FindInt32("value", &value);
				reply.AddInt32("value", value + 1);
				firstReply = message->SendReply(&reply);
				secondReply = message->SendReply(FourCC("agan"));
				break;
			}
			case FourCC("mute"):
				break; // deleted unanswered after dispatch
			case FourCC("slow"):
				// Answers only once the sender has given up waiting.
				fSlow.WaitFor();
				lateReply = message->SendReply(FourCC("late"));
				break;
			case FourCC("lter"): {
				// Answered by another thread after DetachCurrentMessage, once
				// the loop has gone on to the next message: a wrong answer of
				// the loop's own for this one would have reached the sender first.
				BMessage* detached = Looper()->DetachCurrentMessage();
				Looper()->PostMessage(FourCC("next"), this);
				std::thread([this, detached] {
					fNext.WaitFor();
					detached->SendReply(FourCC("done"));
					delete detached;
				}).detach();
				break;
			}
			case FourCC("next"):
				fNext.Set();
				break;
			case FourCC("self"): {
				BMessenger toSelf(this);
				BMessage reply;
				selfSend = toSelf.SendMessage(FourCC("echo"), &reply);
				message->SendReply(FourCC("sdne"));
				break;
			}
			default:
				BHandler::MessageReceived(message);
				break;
		}
	}

	// Lets FourCC("slow") answer.
	void LetSlowAnswer() { fSlow.Set(); }

	// Atomic because the looper's thread writes these and the test's thread reads them.
	std::atomic<status_t> firstReply{B_ERROR};
	std::atomic<status_t> secondReply{B_ERROR};
	std::atomic<status_t> lateReply{1};
	std::atomic<status_t> selfSend{B_ERROR};

private:
	Flag fSlow; // set when FourCC("slow") may answer
	Flag fNext; // set when FourCC("next") was delivered
};

TEST(Looper, SynchronousSendsGetTheirReplies)
{
	BLooper* looper = new BLooper("replies");
	ReplyingHandler* replier = new ReplyingHandler();
	looper->AddHandler(replier);
	looper->Run();
	BMessenger messenger(replier);

	struct Case {
		uint32 what;
		bigtime_t replyTimeout;
		status_t status;
		uint32 replyWhat;
	};
	const Case cases[] = {
		{FourCC("echo"), 5000000, B_OK, FourCC("rply")},
		{FourCC("mute"), 5000000, B_OK, B_NO_REPLY},
		{FourCC("lter"), 5000000, B_OK, FourCC("done")},
		{FourCC("self"), 5000000, B_OK, FourCC("sdne")},
		{FourCC("unkn"), 5000000, B_OK, B_MESSAGE_NOT_UNDERSTOOD},
		{FourCC("slow"), 30000, B_TIMED_OUT, 0},
	};
	for (const Case& c : cases) {
		BMessage message(c.what);
		message.AddInt32("value", 41);
		BMessage reply;
		EXPECT_EQ(messenger.SendMessage(&message, &reply, B_INFINITE_TIMEOUT, c.replyTimeout), c.status)
			<< "for '" << std::string(reinterpret_cast<const char*>(&c.what), 4) << "'";
		if (c.status == B_OK) {
			EXPECT_EQ(reply.what, c.replyWhat);
			EXPECT_TRUE(reply.IsReply());
		}
	}
	replier->LetSlowAnswer();
	BMessage echo(FourCC("echo"));
	echo.AddInt32("value", 41);
	BMessage reply;
	ASSERT_EQ(messenger.SendMessage(&echo, &reply), B_OK);
	int32 value = 0;
	EXPECT_EQ(reply.FindInt32("value", &value), B_OK);
	EXPECT_EQ(value, 42);
	EXPECT_EQ(replier->firstReply, B_OK);
	EXPECT_EQ(replier->secondReply, B_DUPLICATE_REPLY);
	EXPECT_EQ(replier->selfSend, B_MESSAGE_TO_SELF);

	// The sender of FourCC("slow") gave up: the late answer reaches nobody, harmlessly.
	ASSERT_TRUE(looper->Lock()); // waits for FourCC("slow") to finish
	EXPECT_NE(replier->lateReply, B_OK);
	looper->Quit();
}

TEST(Looper, AsynchronousReplyGoesToTheReplyHandler)
{
	BLooper* looper = new BLooper("async");
	ReplyingHandler* replier = new ReplyingHandler();
	RecordingHandler* recorder = new RecordingHandler("reply-to");
	looper->AddHandler(replier);
	looper->AddHandler(recorder);
	looper->Run();

	// The third argument names who gets the answer. The posting thread does not wait; SendReply
	// queues the reply as an ordinary message for the recorder.
	ASSERT_EQ(looper->PostMessage(FourCC("echo"), replier, recorder), B_OK);
	ASSERT_TRUE(recorder->WaitFor(1)) << "no reply arrived within the bound";
	std::vector<Seen> seen = recorder->Snapshot();
	EXPECT_EQ(seen[0].what, uint32(FourCC("rply")));
	EXPECT_TRUE(seen[0].isReply);
	// The reply carries the message it answers, so the recorder can tell which request it belongs
	// to.
	EXPECT_EQ(seen[0].previous, uint32(FourCC("echo")));
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}

// Records the order in which filters ran.
std::mutex sOrderMutex;
// Filters append on the looper's thread while the test reads, so access during delivery goes
// through sOrderMutex.
std::vector<std::string> sOrder;

void NoteFilter(const char* name)
{
	std::lock_guard<std::mutex> guard(sOrderMutex);
	sOrder.push_back(name);
}

class RedirectFilter : public BMessageFilter {
public:
	RedirectFilter(uint32 command, BHandler* to) : BMessageFilter(command), fTo(to) {}

	filter_result Filter(BMessage*, BHandler** target) override
	{
		NoteFilter("redirect");
		*target = fTo;
		// Dispatching goes on with the new target, whose own filters then run as well.
		return B_DISPATCH_MESSAGE;
	}

private:
	BHandler* fTo;
};

filter_result SkipHook(BMessage*, BHandler**, BMessageFilter*)
{
	NoteFilter("skip");
	// Ends the handling of the message: no later filter and no handler sees it.
	return B_SKIP_MESSAGE;
}

filter_result CommonHook(BMessage*, BHandler**, BMessageFilter*)
{
	NoteFilter("common");
	return B_DISPATCH_MESSAGE;
}

filter_result OwnHook(BMessage*, BHandler**, BMessageFilter* filter)
{
	// A filter must know its looper while it runs. If it does not, a different word is noted and
	// the order comparison fails.
	NoteFilter(filter->Looper() != nullptr ? "own" : "own-without-looper");
	return B_DISPATCH_MESSAGE;
}

TEST_F(LooperFixture, FiltersSkipAndRedirect)
{
	RecordingHandler* other = new RecordingHandler("other");
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(other);
	looper->AddCommonFilter(new BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, CommonHook));
	looper->AddCommonFilter(new BMessageFilter(B_PROGRAMMED_DELIVERY, B_LOCAL_SOURCE, FourCC("skip"), SkipHook));
	// Posts within the process count as local, so this filter must stay idle. If it ran, further
	// "skip" entries would appear and every message would be lost.
	looper->AddCommonFilter(new BMessageFilter(B_ANY_DELIVERY, B_REMOTE_SOURCE, SkipHook)); // never local
	handler->AddFilter(new RedirectFilter(FourCC("redr"), other));
	other->AddFilter(new BMessageFilter(FourCC("redr"), OwnHook));
	EXPECT_EQ(looper->CommonFilterList().size(), 3u);
	looper->Unlock();
	sOrder.clear();

	ASSERT_EQ(looper->PostMessage(FourCC("skip"), handler), B_OK);
	ASSERT_EQ(looper->PostMessage(FourCC("redr"), handler), B_OK);
	ASSERT_EQ(looper->PostMessage(FourCC("keep"), handler), B_OK);
	ASSERT_TRUE(other->WaitFor(1));
	// "keep" is posted last and delivery is in order, so once it is here the other two have been
	// dealt with and the counts below are final.
	ASSERT_TRUE(handler->WaitFor(1));

	std::vector<Seen> mine = handler->Snapshot();
	ASSERT_EQ(mine.size(), 1u);
	EXPECT_EQ(mine[0].what, uint32(FourCC("keep")));
	std::vector<Seen> theirs = other->Snapshot();
	ASSERT_EQ(theirs.size(), 1u);
	EXPECT_EQ(theirs[0].what, uint32(FourCC("redr")));
	std::lock_guard<std::mutex> guard(sOrderMutex);
	// "skip" gives common, skip; "redr" gives common, redirect and then own from the new target;
	// "keep" gives common alone.
	EXPECT_EQ(sOrder, (std::vector<std::string>{"common", "skip", "common", "redirect", "own", "common"}));

	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(other);
	looper->Unlock();
	delete other;
}

// A message queued in one looper never reaches a handler of another: not
// when a filter redirects it there, nor when its handler moved there while
// it waited in the queue.
TEST(Looper, MessageForAHandlerOfAnotherLooperIsDropped)
{
	enum class Way { kRedirected, kMoved };
	for (Way way : {Way::kRedirected, Way::kMoved}) {
		SCOPED_TRACE(way == Way::kRedirected ? "redirected by a filter" : "handler moved while queued");
		BLooper* first = new BLooper("first");
		BLooper* second = new BLooper("second");
		RecordingHandler* stays = new RecordingHandler("stays");
		RecordingHandler* target = new RecordingHandler("target");
		first->AddHandler(stays);
		// For the redirect the target belongs to the second looper from the start; for the move it
		// begins in the first and changes while its message is queued.
		if (way == Way::kRedirected) {
			second->AddHandler(target);
			stays->AddFilter(new RedirectFilter(FourCC("redr"), target));
		} else {
			first->AddHandler(target);
		}
		ASSERT_GT(first->Run(), 0);
		ASSERT_GT(second->Run(), 0);

		if (way == Way::kRedirected) {
			ASSERT_EQ(first->PostMessage(FourCC("redr"), stays), B_OK);
		} else {
			// Held locked, the first looper cannot deliver before the move.
			ASSERT_TRUE(first->Lock());
			ASSERT_EQ(first->PostMessage(FourCC("move"), target), B_OK);
			ASSERT_TRUE(first->RemoveHandler(target));
			first->Unlock();
			ASSERT_TRUE(second->Lock());
			second->AddHandler(target);
			second->Unlock();
		}
		// The first looper delivers in order: once this arrives, the message
		// above has been dealt with.
		ASSERT_EQ(first->PostMessage(FourCC("sync"), stays), B_OK);
		// A count of 1 is right both ways: the redirected message leaves `stays`, so "sync" is the
		// first it records.
		ASSERT_TRUE(stays->WaitFor(1));
		EXPECT_TRUE(target->Snapshot().empty()) << "delivered to a handler of another looper";

		for (BLooper* looper : {first, second}) {
			ASSERT_TRUE(looper->Lock());
			looper->Quit();
		}
		delete stays;
		delete target;
	}
}

TEST_F(LooperFixture, InvokerSendsItsMessageToItsTarget)
{
	BInvoker invoker(new BMessage(FourCC("invk")), handler);
	EXPECT_EQ(invoker.Command(), uint32(FourCC("invk")));
	EXPECT_EQ(invoker.Target(nullptr), handler);
	ASSERT_EQ(invoker.Invoke(), B_OK);
	BMessage other(FourCC("othr"));
	// Sends the given message in place of the invoker's own, for this call only.
	ASSERT_EQ(invoker.Invoke(&other), B_OK);
	ASSERT_TRUE(handler->WaitFor(2));
	std::vector<Seen> seen = handler->Snapshot();
	EXPECT_EQ(seen[0].what, uint32(FourCC("invk")));
	EXPECT_EQ(seen[1].what, uint32(FourCC("othr")));
	EXPECT_EQ(invoker.Message()->what, uint32(FourCC("invk"))) << "the invoker keeps its own message";

	BInvoker untargeted(new BMessage(FourCC("none")), nullptr);
	EXPECT_EQ(untargeted.Invoke(), B_BAD_PORT_ID);
	BInvoker empty;
	// This invoker has neither message nor target; the missing message is what gets reported.
	EXPECT_EQ(empty.Invoke(), B_BAD_VALUE);
	BHandler loose;
	// A handler that belongs to no looper has no queue to deliver to, so it is refused as a
	// target.
	EXPECT_EQ(empty.SetTarget(&loose), B_BAD_HANDLER);
}

} // namespace
