#include "kit/app/Looper.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "kit/app/ChangeNotice.h"
#include "kit/app/Message.h"
#include "kit/app/MessageFilter.h"
#include "kit/app/Messenger.h"
#include "kit/app/TokenSpace.h"
#include "kit/support/Autolock.h"

namespace {

// Bounds on how often a message may be passed on before it is dispatched.
constexpr int kMaxRedirects = 16;
constexpr int kMaxSpecifierSteps = 64;

int32 CurrentThread()
{
	return int32(gettid());
}

// Gives up every hold the calling thread has on the lock.
void ReleaseLocks(BLocker& lock)
{
	if (!lock.IsLocked())
		return;
	for (int32 count = lock.CountLocks(); count > 0; count--)
		lock.Unlock();
}

} // namespace

BAutolock::BAutolock(BLooper* looper)
	: BAutolock(looper != nullptr ? &looper->fPort->lock : nullptr)
{
}

BLooper::BLooper(const char* name, int32 priority, int32)
	: BHandler(name), fPort(std::make_shared<LooperPort>()), fPriority(priority)
{
	BMessage::sAbandonedReplyHook.store(&answer_abandoned_message);
	fPort->lock.Lock(); // released by Run()
	TokenSpace::Default().RegisterLooper(Token(), this, fPort);
	fHandlers.push_back(this);
	SetLooper(this);
}

BLooper::~BLooper()
{
	std::shared_ptr<LooperPort> port = fPort;
	port->lock.Lock();
	TokenSpace::Default().UnregisterLooper(Token());
	std::deque<LooperQueueItem> left = port->Close();
	for (LooperQueueItem& item : left) {
		if (item.message != nullptr)
			item.message->fDelivered = true; // so that a waiting sender gets B_NO_REPLY
	}
	left.clear();
	delete fCurrentMessage;
	fCurrentMessage = nullptr;
	for (BHandler* handler : fHandlers) {
		if (handler != this) {
			handler->SetLooper(nullptr);
			handler->fNextHandler = nullptr;
		}
	}
	fHandlers.clear();
	fPreferred = nullptr;
	DeleteFilters(fCommonFilters);
	SetLooper(nullptr);
	ReleaseLocks(port->lock);
	ChangeNotice::Note(); // gone: waits for windows to go see it
}

// #pragma mark - posting

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return PostMessage(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	LooperQueueItem item;
	if (handler != nullptr) {
		// Asked through the table: the handler may belong to a looper that
		// another thread is changing.
		if (TokenSpace::Default().HandlerLooper(handler->Token()) != Token())
			return B_MISMATCHED_VALUES;
		item.handlerToken = handler->Token();
	} else {
		item.preferred = true;
	}
	item.message = std::make_unique<BMessage>(*message);
	item.message->fReturnAddress = replyTo != nullptr ? BMessenger(replyTo) : BMessenger();
	return fPort->Push(std::move(item));
}

int32 BLooper::CountQueuedMessages() const
{
	std::lock_guard<std::mutex> guard(fPort->mutex);
	return int32(fPort->queue.size() + fPort->taken);
}

bool BLooper::WaitForQueuedMessages(int32 count, bigtime_t timeout) const
{
	std::unique_lock<std::mutex> guard(fPort->mutex);
	return fPort->queued.wait_for(guard, std::chrono::microseconds(std::max<bigtime_t>(timeout, 0)),
		[&] { return int32(fPort->queue.size() + fPort->taken) >= count; });
}

// #pragma mark - the loop

thread_id BLooper::Run()
{
	if (fRunCalled.exchange(true))
		return B_BAD_THREAD_STATE;
	std::shared_ptr<LooperPort> port = fPort;
	try {
		std::thread(&BLooper::LooperThread, port, this).detach();
	} catch (const std::system_error&) {
		fRunCalled = false;
		return B_NO_MORE_THREADS;
	}
	{
		std::unique_lock<std::mutex> guard(port->threadMutex);
		port->threadStarted.wait(guard, [&port] { return port->thread.load() >= 0; });
	}
	thread_id thread = port->thread.load();
	if (IsLocked())
		Unlock(); // the lock taken at construction
	ChangeNotice::Note(); // others can lock it now
	return thread;
}

void BLooper::LooperThread(std::shared_ptr<LooperPort> port, BLooper* looper)
{
	{
		std::lock_guard<std::mutex> guard(port->threadMutex);
		port->thread = CurrentThread();
	}
	port->threadStarted.notify_all();
	if (looper->Name() != nullptr) {
		std::string name = std::string(looper->Name()).substr(0, 15);
		pthread_setname_np(pthread_self(), name.c_str());
	}
	looper->Loop();
	delete looper;
	{
		std::lock_guard<std::mutex> guard(port->mutex);
		port->loopDone = true;
	}
	port->done.notify_all();
}

void BLooper::Loop()
{
	std::vector<LooperQueueItem> batch;
	while (!fTerminating) {
		batch.clear();
		WaitForMessages(&batch);
		for (size_t i = 0; i < batch.size(); i++) {
			Lock();
			{
				std::lock_guard<std::mutex> guard(fPort->mutex);
				fPort->taken--;
			}
			DeliverItem(batch[i]);
			if (fTerminating) {
				// What was taken but not delivered dies now; waiting senders
				// get B_NO_REPLY.
				for (size_t j = i + 1; j < batch.size(); j++) {
					if (batch[j].message != nullptr)
						batch[j].message->fDelivered = true;
				}
				batch.clear();
				{
					std::lock_guard<std::mutex> guard(fPort->mutex);
					fPort->taken = 0;
				}
				return; // with the lock held
			}
			Unlock();
			ChangeNotice::Note();
		}
	}
	Lock();
}

bool BLooper::WaitForMessages(std::vector<LooperQueueItem>* batch)
{
	LooperPort& port = *fPort;
	std::unique_lock<std::mutex> guard(port.mutex);
	for (;;) {
		bool pulseDue = port.pulseInterval > 0 && !port.pulsePending;
		bigtime_t now = kit_monotonic_time();
		if (pulseDue && now >= port.nextPulse) {
			LooperQueueItem pulse;
			pulse.message = std::make_unique<BMessage>(B_PULSE);
			pulse.handlerToken = Token();
			pulse.pulse = true;
			port.queue.push_back(std::move(pulse));
			port.pulsePending = true;
			pulseDue = false;
			port.nextPulse += port.pulseInterval;
			if (port.nextPulse <= now)
				port.nextPulse = now + port.pulseInterval;
		}
		if (!port.queue.empty() || fTerminating)
			break;
		if (pulseDue)
			port.wake.wait_for(guard, std::chrono::microseconds(port.nextPulse - now));
		else
			port.wake.wait(guard);
	}
	for (LooperQueueItem& item : port.queue)
		batch->push_back(std::move(item));
	port.queue.clear(); // only moved-from items: nothing is destroyed under the mutex
	port.taken = batch->size();
	return !batch->empty();
}

void BLooper::DeliverItem(LooperQueueItem& item)
{
	std::unique_ptr<BMessage> message = std::move(item.message);
	if (message == nullptr)
		return;
	message->fDelivered = true;
	if (item.pulse) {
		std::lock_guard<std::mutex> guard(fPort->mutex);
		fPort->pulsePending = false;
	}
	if (message->what == kQuitMessage) {
		fTerminating = true;
		return;
	}
	BHandler* target = ResolveTarget(item);
	if (target == nullptr)
		return; // the handler is gone: dropped

	fCurrentMessage = message.release();
	BMessage* current = fCurrentMessage;
	bool dispatch = RunFilters(fCommonFilters, current, &target);
	BHandler* filtered = nullptr; // the last handler whose own filters ran
	for (int hop = 0; dispatch && hop < kMaxRedirects; hop++) {
		if (target == nullptr)
			target = fPreferred != nullptr ? fPreferred : this;
		if (target == filtered || target->Looper() != this)
			break;
		filtered = target;
		dispatch = RunFilters(target->fFilters, current, &target);
	}
	if (dispatch && target == nullptr)
		target = fPreferred != nullptr ? fPreferred : this;
	if (dispatch && target->Looper() != this)
		dispatch = false; // redirected out of this looper: dropped
	if (dispatch && current->HasSpecifiers())
		dispatch = ResolveSpecifiers(current, &target);
	if (dispatch)
		DispatchMessage(current, target);
	delete fCurrentMessage; // null when detached
	fCurrentMessage = nullptr;
}

BHandler* BLooper::ResolveTarget(const LooperQueueItem& item) const
{
	if (item.preferred)
		return fPreferred != nullptr ? fPreferred : const_cast<BLooper*>(this);
	return TokenSpace::Default().Handler(item.handlerToken, Token());
}

bool BLooper::RunFilters(const std::vector<BMessageFilter*>& filters, BMessage* message, BHandler** target)
{
	// By index: a filter may remove itself from the list.
	for (size_t i = 0; i < filters.size(); i++) {
		BMessageFilter* filter = filters[i];
		if (filter->Matches(message) && filter->Run(message, target) == B_SKIP_MESSAGE)
			return false;
	}
	return true;
}

bool BLooper::ResolveSpecifiers(BMessage* message, BHandler** target)
{
	for (int step = 0; step < kMaxSpecifierSteps; step++) {
		int32 index = 0;
		int32 what = 0;
		const char* property = nullptr;
		BMessage specifier;
		if (message->GetCurrentSpecifier(&index, &specifier, &what, &property) != B_OK)
			return true;
		BHandler* next = (*target)->ResolveSpecifier(message, index, &specifier, what, property);
		if (next == nullptr)
			return false;
		if (next == *target)
			return true;
		if (next->Looper() != this) {
			// Passed to a handler of another looper: the message itself moves
			// there, with its waiting sender.
			if (fCurrentMessage == message) {
				BMessenger messenger(next);
				TokenSpace::Default().Deliver(messenger, std::unique_ptr<BMessage>(DetachCurrentMessage()));
			}
			return false;
		}
		*target = next;
	}
	return true;
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		HandleQuitRequest(message);
		return;
	}
	handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

void BLooper::HandleQuitRequest(BMessage* message)
{
	bool quit = QuitRequested();
	if (message->IsSourceWaiting()) {
		BMessage reply(B_REPLY);
		reply.AddBool("result", quit);
		message->SendReply(&reply);
	}
	if (quit)
		Quit();
}

BMessage* BLooper::DetachCurrentMessage()
{
	BMessage* message = fCurrentMessage;
	fCurrentMessage = nullptr;
	return message;
}

// #pragma mark - quitting

void BLooper::Quit()
{
	if (!fRunCalled) {
		delete this;
		return;
	}
	if (CurrentThread() == Thread()) {
		fTerminating = true; // the loop ends after this message and deletes the looper
		return;
	}
	std::shared_ptr<LooperPort> port = fPort;
	// Holding the lock keeps the loop from deleting the looper under us.
	port->lock.Lock();
	LooperQueueItem quit;
	quit.message = std::make_unique<BMessage>(kQuitMessage);
	quit.preferred = true;
	port->Push(std::move(quit));
	ReleaseLocks(port->lock); // `this` may be gone from here on
	std::unique_lock<std::mutex> guard(port->mutex);
	port->done.wait(guard, [&port] { return port->loopDone; });
}

bool BLooper::QuitRequested()
{
	return true;
}

// #pragma mark - handlers

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == nullptr || handler->Looper() != nullptr)
		return;
	BAutolock lock(&fPort->lock);
	fHandlers.push_back(handler);
	handler->SetLooper(this);
	handler->fNextHandler = this;
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == nullptr || handler == this)
		return false;
	BAutolock lock(&fPort->lock);
	auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
	if (found == fHandlers.end())
		return false;
	fHandlers.erase(found);
	// Chains that went through the handler skip it from now on.
	BHandler* next = handler->fNextHandler != nullptr ? handler->fNextHandler : this;
	for (BHandler* other : fHandlers) {
		if (other->fNextHandler == handler)
			other->fNextHandler = next;
	}
	if (fPreferred == handler)
		fPreferred = nullptr;
	handler->SetLooper(nullptr);
	handler->fNextHandler = nullptr;
	return true;
}

int32 BLooper::CountHandlers() const
{
	AssertLocked("BLooper::CountHandlers");
	return int32(fHandlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	AssertLocked("BLooper::HandlerAt");
	if (index < 0 || index >= int32(fHandlers.size()))
		return nullptr;
	return fHandlers[size_t(index)];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
	AssertLocked("BLooper::IndexOf");
	auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
	return found != fHandlers.end() ? int32(found - fHandlers.begin()) : -1;
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
	AssertLocked("BLooper::SetPreferredHandler");
	fPreferred = handler != nullptr && handler->Looper() == this ? handler : nullptr;
}

// #pragma mark - locking

bool BLooper::Lock()
{
	return fPort->lock.Lock();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	return fPort->lock.LockWithTimeout(timeout);
}

void BLooper::Unlock()
{
	fPort->lock.Unlock();
}

bool BLooper::IsLocked() const
{
	return fPort->lock.IsLocked();
}

thread_id BLooper::LockingThread() const
{
	return fPort->lock.LockingThread();
}

int32 BLooper::CountLocks() const
{
	return fPort->lock.CountLocks();
}

void BLooper::AssertLocked(const char* call) const
{
	if (!kLockChecks || fPort->lock.IsLocked())
		return;
	fprintf(stderr, "%s needs the lock of looper \"%s\": thread %d calls, thread %d holds it\n", call,
		Name() != nullptr ? Name() : "", int(find_thread(nullptr)), int(fPort->lock.LockingThread()));
	abort();
}

thread_id BLooper::Thread() const
{
	return fPort->thread.load();
}

team_id BLooper::Team() const
{
	return team_id(getpid());
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
	return TokenSpace::Default().LooperForThread(thread);
}

// #pragma mark - filters

void BLooper::AddCommonFilter(BMessageFilter* filter)
{
	AssertLocked("BLooper::AddCommonFilter");
	AddToFilters(fCommonFilters, filter, this);
}

bool BLooper::RemoveCommonFilter(BMessageFilter* filter)
{
	AssertLocked("BLooper::RemoveCommonFilter");
	return RemoveFromFilters(fCommonFilters, filter);
}

void BLooper::SetCommonFilterList(const std::vector<BMessageFilter*>& filters)
{
	AssertLocked("BLooper::SetCommonFilterList");
	SetFilters(fCommonFilters, filters, this);
}

// #pragma mark - pulses

void BLooper::SetPulseInterval(bigtime_t interval)
{
	std::lock_guard<std::mutex> guard(fPort->mutex);
	fPort->pulseInterval = interval > 0 ? interval : 0;
	fPort->nextPulse = kit_monotonic_time() + fPort->pulseInterval;
	fPort->wake.notify_one();
}

bigtime_t BLooper::PulseInterval() const
{
	std::lock_guard<std::mutex> guard(fPort->mutex);
	return fPort->pulseInterval;
}
