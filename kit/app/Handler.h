#pragma once

// BHandler: an object that receives messages inside a looper.
//
// A handler belongs to at most one looper at a time (BLooper::AddHandler).
// Its hooks run on that looper's thread with the looper locked; another
// thread that wants to call into a handler locks its looper first
// (LockLooper). Every handler has a token from a process-wide table, never
// reused; messengers address handlers by token, so a messenger whose handler
// was deleted or removed from its looper fails instead of reaching freed
// memory.
//
// A handler owns the filters added to it and deletes them when it dies.

#include <string>
#include <vector>

#include "kit/support/SupportDefs.h"

class BLooper;
class BMessage;
class BMessageFilter;

class BHandler {
public:
	explicit BHandler(const char* name = nullptr);
	virtual ~BHandler();
	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	// The default passes the message to the next handler; at the end of the
	// chain a waiting sender gets B_MESSAGE_NOT_UNDERSTOOD, any other message
	// is dropped.
	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const { return fLooper; }

	void SetName(const char* name);
	const char* Name() const { return fHasName ? fName.c_str() : nullptr; }

	// The next handler must belong to the same looper (null ends the chain).
	// A handler added to a looper gets the looper as its next handler.
	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const { return fNextHandler; }

	// Filters run before MessageReceived, in the order added. The handler
	// takes ownership. Changing the filters of a handler that is in a looper
	// needs the looper's lock.
	virtual void AddFilter(BMessageFilter* filter);
	// Gives the filter back to the caller; false when it is not this handler's.
	virtual bool RemoveFilter(BMessageFilter* filter);
	// Replaces all filters; the previous ones that are not in `filters` are
	// deleted.
	virtual void SetFilterList(const std::vector<BMessageFilter*>& filters);
	const std::vector<BMessageFilter*>& FilterList() const { return fFilters; }

	// Locks the handler's looper, and checks that the handler still belongs
	// to it once the lock is held. False (B_BAD_VALUE) without a looper.
	bool LockLooper();
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();

	// Scripting: the handler that should take `message`, whose current
	// specifier is `specifier` (at `index`, of kind `what`, for `property`).
	// Return another handler (after PopSpecifier when this one consumed the
	// specifier) to pass the message on, or null when the message has been
	// dealt with here (answered or dropped). The default keeps it: this.
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 what,
		const char* property);

	// The handler's token in the process-wide table (kit use).
	int32 Token() const { return fToken; }

private:
	friend class BLooper;

	void SetLooper(BLooper* looper); // called by BLooper with its lock held
	// Filter lists, shared with BLooper's common filters. An added filter is
	// owned by the list and gets `looper` as its looper; SetFilters keeps the
	// filters that are in both lists and deletes the rest of the old one.
	static void AddToFilters(std::vector<BMessageFilter*>& list, BMessageFilter* filter, BLooper* looper);
	static bool RemoveFromFilters(std::vector<BMessageFilter*>& list, BMessageFilter* filter);
	static void SetFilters(std::vector<BMessageFilter*>& list, const std::vector<BMessageFilter*>& filters,
		BLooper* looper);
	static void DeleteFilters(std::vector<BMessageFilter*>& filters);

	std::string fName;
	bool fHasName = false;
	BLooper* fLooper = nullptr;
	BHandler* fNextHandler = nullptr;
	std::vector<BMessageFilter*> fFilters;
	const int32 fToken;
};
