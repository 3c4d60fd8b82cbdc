#pragma once

// BMessageFilter: looks at a message before its handler gets it.
//
// A looper runs its common filters first, then the filters of the target
// handler (and of any handler a filter redirected the message to). A filter
// applies to messages that match its command (unless it filters any command),
// its delivery and its source; for those it calls its hook function, if it
// has one, and then Filter(). B_SKIP_MESSAGE from either drops the message;
// either may change *target to another handler of the same looper. Filters
// run on the looper's thread with the looper locked.
//
// A filter belongs to one handler or looper at a time, which deletes it.

#include "kit/support/SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

enum filter_result {
	B_SKIP_MESSAGE,
	B_DISPATCH_MESSAGE,
};

enum message_delivery {
	B_ANY_DELIVERY,
	B_DROPPED_DELIVERY, // dragged and dropped
	B_PROGRAMMED_DELIVERY, // posted or sent
};

enum message_source {
	B_ANY_SOURCE,
	B_REMOTE_SOURCE, // from another process
	B_LOCAL_SOURCE,
};

class BMessageFilter;
typedef filter_result (*filter_hook)(BMessage* message, BHandler** target, BMessageFilter* filter);

class BMessageFilter {
public:
	explicit BMessageFilter(uint32 command, filter_hook hook = nullptr);
	BMessageFilter(message_delivery delivery, message_source source, filter_hook hook = nullptr);
	BMessageFilter(message_delivery delivery, message_source source, uint32 command,
		filter_hook hook = nullptr);
	BMessageFilter(const BMessageFilter& other);
	BMessageFilter& operator=(const BMessageFilter& other);
	virtual ~BMessageFilter();

	// The default dispatches the message unchanged.
	virtual filter_result Filter(BMessage* message, BHandler** target);

	message_delivery MessageDelivery() const { return fDelivery; }
	message_source MessageSource() const { return fSource; }
	uint32 Command() const { return fCommand; }
	bool FiltersAnyCommand() const { return fAnyCommand; }
	filter_hook FilterFunction() const { return fHook; }
	// The looper of the handler the filter is attached to, or null.
	BLooper* Looper() const { return fLooper; }

private:
	friend class BHandler;
	friend class BLooper;

	bool Matches(const BMessage* message) const;
	// Runs the hook and Filter() on a matching message.
	filter_result Run(BMessage* message, BHandler** target);

	message_delivery fDelivery = B_ANY_DELIVERY;
	message_source fSource = B_ANY_SOURCE;
	uint32 fCommand = 0;
	bool fAnyCommand = true;
	filter_hook fHook = nullptr;
	BLooper* fLooper = nullptr;
	bool fAttached = false; // owned by a handler or a looper
};
