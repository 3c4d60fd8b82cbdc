#include "kit/app/MessageFilter.h"

#include "kit/app/Message.h"

BMessageFilter::BMessageFilter(uint32 command, filter_hook hook)
	: fCommand(command), fAnyCommand(false), fHook(hook)
{
}

BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, filter_hook hook)
	: fDelivery(delivery), fSource(source), fHook(hook)
{
}

BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, uint32 command,
	filter_hook hook)
	: fDelivery(delivery), fSource(source), fCommand(command), fAnyCommand(false), fHook(hook)
{
}

// A copy has the same settings but belongs to nobody yet.
BMessageFilter::BMessageFilter(const BMessageFilter& other)
	: fDelivery(other.fDelivery),
	  fSource(other.fSource),
	  fCommand(other.fCommand),
	  fAnyCommand(other.fAnyCommand),
	  fHook(other.fHook)
{
}

BMessageFilter& BMessageFilter::operator=(const BMessageFilter& other)
{
	fDelivery = other.fDelivery;
	fSource = other.fSource;
	fCommand = other.fCommand;
	fAnyCommand = other.fAnyCommand;
	fHook = other.fHook;
	return *this;
}

BMessageFilter::~BMessageFilter() = default;

filter_result BMessageFilter::Filter(BMessage*, BHandler**)
{
	return B_DISPATCH_MESSAGE;
}

bool BMessageFilter::Matches(const BMessage* message) const
{
	if (!fAnyCommand && message->what != fCommand)
		return false;
	// Nothing is dragged and dropped yet: every message is a programmed delivery.
	if (fDelivery == B_DROPPED_DELIVERY)
		return false;
	bool remote = message->IsSourceRemote();
	if ((fSource == B_REMOTE_SOURCE && !remote) || (fSource == B_LOCAL_SOURCE && remote))
		return false;
	return true;
}

filter_result BMessageFilter::Run(BMessage* message, BHandler** target)
{
	if (fHook != nullptr && fHook(message, target, this) == B_SKIP_MESSAGE)
		return B_SKIP_MESSAGE;
	return Filter(message, target);
}
