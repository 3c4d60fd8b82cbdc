#include "kit/app/Handler.h"

#include <algorithm>

#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/app/MessageFilter.h"
#include "kit/app/TokenSpace.h"

BHandler::BHandler(const char* name)
	: fToken(TokenSpace::Default().NewHandlerToken(this))
{
	SetName(name);
}

BHandler::~BHandler()
{
	// A handler deleted while still in a looper leaves it first (under the
	// looper's lock, so it cannot be in the middle of a dispatch).
	if (fLooper != nullptr && fLooper != this)
		fLooper->RemoveHandler(this);
	DeleteFilters(fFilters);
	TokenSpace::Default().RemoveHandlerToken(fToken);
}

void BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != nullptr) {
		fNextHandler->MessageReceived(message);
		return;
	}
	if (message->IsSourceWaiting()) {
		BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
		reply.AddInt32("error", B_BAD_SCRIPT_SYNTAX);
		message->SendReply(&reply);
	}
}

void BHandler::SetName(const char* name)
{
	fHasName = name != nullptr;
	fName = name != nullptr ? name : "";
}

void BHandler::SetNextHandler(BHandler* handler)
{
	if (handler == this)
		return;
	if (handler != nullptr && (fLooper == nullptr || handler->Looper() != fLooper))
		return;
	fNextHandler = handler;
}

void BHandler::AddFilter(BMessageFilter* filter)
{
	AddToFilters(fFilters, filter, fLooper);
}

bool BHandler::RemoveFilter(BMessageFilter* filter)
{
	return RemoveFromFilters(fFilters, filter);
}

void BHandler::SetFilterList(const std::vector<BMessageFilter*>& filters)
{
	SetFilters(fFilters, filters, fLooper);
}

bool BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	BLooper* looper = fLooper;
	if (looper == nullptr)
		return B_BAD_VALUE;
	status_t status = looper->LockWithTimeout(timeout);
	if (status != B_OK)
		return status;
	if (fLooper != looper) {
		looper->Unlock();
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}

void BHandler::UnlockLooper()
{
	if (fLooper != nullptr)
		fLooper->Unlock();
}

BHandler* BHandler::ResolveSpecifier(BMessage*, int32, BMessage*, int32, const char*)
{
	return this;
}

void BHandler::SetLooper(BLooper* looper)
{
	fLooper = looper;
	for (BMessageFilter* filter : fFilters)
		filter->fLooper = looper;
	TokenSpace::Default().SetHandlerLooper(fToken, looper != nullptr ? looper->Token() : -1);
}

void BHandler::AddToFilters(std::vector<BMessageFilter*>& list, BMessageFilter* filter, BLooper* looper)
{
	if (filter == nullptr || filter->fAttached)
		return;
	filter->fAttached = true;
	filter->fLooper = looper;
	list.push_back(filter);
}

bool BHandler::RemoveFromFilters(std::vector<BMessageFilter*>& list, BMessageFilter* filter)
{
	auto found = std::find(list.begin(), list.end(), filter);
	if (found == list.end())
		return false;
	list.erase(found);
	filter->fAttached = false;
	filter->fLooper = nullptr;
	return true;
}

void BHandler::SetFilters(std::vector<BMessageFilter*>& list, const std::vector<BMessageFilter*>& filters,
	BLooper* looper)
{
	std::vector<BMessageFilter*> old;
	old.swap(list);
	for (BMessageFilter* filter : filters) {
		auto kept = std::find(old.begin(), old.end(), filter);
		if (kept != old.end()) {
			old.erase(kept);
			list.push_back(filter);
		} else {
			AddToFilters(list, filter, looper);
		}
	}
	DeleteFilters(old);
}

void BHandler::DeleteFilters(std::vector<BMessageFilter*>& filters)
{
	for (BMessageFilter* filter : filters)
		delete filter;
	filters.clear();
}
