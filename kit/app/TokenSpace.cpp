#include "kit/app/TokenSpace.h"

#include <chrono>

#include "kit/app/Message.h"
#include "kit/app/Messenger.h"

bigtime_t kit_monotonic_time()
{
	using namespace std::chrono;
	return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// #pragma mark - LooperPort

status_t LooperPort::Push(LooperQueueItem item)
{
	{
		std::lock_guard<std::mutex> guard(mutex);
		if (!closed) {
			queue.push_back(std::move(item));
			wake.notify_one();
			queued.notify_all();
			return B_OK;
		}
	}
	return B_BAD_PORT_ID; // `item` and its message die here, outside the mutex
}

std::deque<LooperQueueItem> LooperPort::Close()
{
	std::deque<LooperQueueItem> left;
	std::lock_guard<std::mutex> guard(mutex);
	closed = true;
	left.swap(queue);
	return left;
}

bool LooperPort::IsClosed()
{
	std::lock_guard<std::mutex> guard(mutex);
	return closed;
}

// #pragma mark - ReplySlot

void ReplySlot::Answer(std::unique_ptr<BMessage> answer)
{
	std::unique_lock<std::mutex> guard(mutex);
	if (done)
		return; // guard is released before `answer` is destroyed
	reply = std::move(answer);
	done = true;
	answered.notify_all();
}

// #pragma mark - TokenSpace

TokenSpace& TokenSpace::Default()
{
	// Never destroyed: looper threads may still use it while the process exits.
	static TokenSpace* space = new TokenSpace;
	return *space;
}

int32 TokenSpace::NewHandlerToken(BHandler* handler)
{
	std::lock_guard<std::mutex> guard(fMutex);
	int32 token = fNextToken++;
	fHandlers[token].handler = handler;
	return token;
}

void TokenSpace::RemoveHandlerToken(int32 token)
{
	std::shared_ptr<LooperPort> port;
	std::lock_guard<std::mutex> guard(fMutex);
	auto found = fHandlers.find(token);
	if (found == fHandlers.end())
		return;
	port = std::move(found->second.port);
	fHandlers.erase(found);
}

void TokenSpace::SetHandlerLooper(int32 handlerToken, int32 looperToken)
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto found = fHandlers.find(handlerToken);
	if (found != fHandlers.end())
		found->second.looperToken = looperToken;
}

int32 TokenSpace::HandlerLooper(int32 handlerToken) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto found = fHandlers.find(handlerToken);
	return found != fHandlers.end() ? found->second.looperToken : -1;
}

void TokenSpace::RegisterLooper(int32 looperToken, BLooper* looper, std::shared_ptr<LooperPort> port)
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto found = fHandlers.find(looperToken);
	if (found == fHandlers.end())
		return;
	found->second.looper = looper;
	found->second.port = std::move(port);
}

void TokenSpace::UnregisterLooper(int32 looperToken)
{
	std::shared_ptr<LooperPort> port; // released after the mutex
	std::lock_guard<std::mutex> guard(fMutex);
	auto found = fHandlers.find(looperToken);
	if (found == fHandlers.end())
		return;
	found->second.looper = nullptr;
	port = std::move(found->second.port);
}

std::shared_ptr<LooperPort> TokenSpace::Port(int32 looperToken) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto found = fHandlers.find(looperToken);
	return found != fHandlers.end() ? found->second.port : nullptr;
}

BLooper* TokenSpace::Looper(int32 looperToken) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto found = fHandlers.find(looperToken);
	return found != fHandlers.end() ? found->second.looper : nullptr;
}

BHandler* TokenSpace::Handler(int32 handlerToken, int32 looperToken) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto found = fHandlers.find(handlerToken);
	if (found == fHandlers.end() || found->second.looperToken != looperToken || looperToken < 0)
		return nullptr;
	return found->second.handler;
}

BLooper* TokenSpace::LooperForThread(int32 thread) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	for (const auto& [token, entry] : fHandlers) {
		if (entry.looper != nullptr && entry.port != nullptr && entry.port->thread.load() == thread)
			return entry.looper;
	}
	return nullptr;
}

status_t TokenSpace::Deliver(const BMessenger& target, std::unique_ptr<BMessage> message)
{
	LooperQueueItem item;
	item.message = std::move(message); // destroyed outside the mutex on failure
	item.handlerToken = target.HandlerToken();
	item.preferred = target.UsesPreferredHandler();
	std::shared_ptr<LooperPort> port;
	{
		std::lock_guard<std::mutex> guard(fMutex);
		auto looper = fHandlers.find(target.LooperToken());
		if (looper == fHandlers.end() || looper->second.port == nullptr)
			return B_BAD_PORT_ID;
		if (!item.preferred) {
			auto handler = fHandlers.find(item.handlerToken);
			if (handler == fHandlers.end() || handler->second.looperToken != target.LooperToken())
				return B_BAD_HANDLER;
		}
		port = looper->second.port;
	}
	return port->Push(std::move(item));
}

int32 TokenSpace::NewReplySlot(std::shared_ptr<ReplySlot>* slot)
{
	*slot = std::make_shared<ReplySlot>();
	std::lock_guard<std::mutex> guard(fMutex);
	int32 token = fNextToken++;
	fReplySlots[token] = *slot;
	return token;
}

std::shared_ptr<ReplySlot> TokenSpace::TakeReplySlot(int32 token)
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto found = fReplySlots.find(token);
	if (found == fReplySlots.end())
		return nullptr;
	std::shared_ptr<ReplySlot> slot = std::move(found->second);
	fReplySlots.erase(found);
	return slot; // the caller holds a reference too, so nothing dies under the mutex
}

std::unique_ptr<BMessage> TokenSpace::WaitForReply(int32 token, const std::shared_ptr<ReplySlot>& slot,
	bigtime_t timeout, status_t* status)
{
	std::unique_lock<std::mutex> guard(slot->mutex);
	auto isDone = [&slot] { return slot->done; };
	// Bounds beyond a year are taken as no bound (and cannot overflow the clock).
	constexpr bigtime_t kNoBound = 365LL * 24 * 3600 * 1000000;
	if (timeout >= kNoBound) {
		slot->answered.wait(guard, isDone);
	} else if (!slot->answered.wait_for(guard, std::chrono::microseconds(timeout < 0 ? 0 : timeout), isDone)) {
		guard.unlock();
		if (TakeReplySlot(token) != nullptr) {
			*status = B_TIMED_OUT;
			return nullptr;
		}
		// Someone took the slot just now and is about to answer it.
		guard.lock();
		slot->answered.wait(guard, isDone);
	}
	*status = B_OK;
	return std::move(slot->reply);
}
