// BMessage's delivery calls: return addresses and replies.
//
// A message a sender waits for carries the token of the sender's reply slot
// (fReplyToken) and, as its return address, a messenger naming only the
// sender's team. SendReply answers through that slot, once; a reply to a
// message nobody waits for is posted to the return address, or to the
// application when there is none. A delivered message that dies unanswered
// answers its waiting sender with B_NO_REPLY (answer_abandoned_message).

#include <memory>
#include <unistd.h>

#include "kit/app/Application.h"
#include "kit/app/Handler.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/app/RemoteTransport.h"
#include "kit/app/TokenSpace.h"

namespace {

int32 OwnTeam()
{
	return int32(getpid());
}

BMessenger MessengerFor(BHandler* handler)
{
	return handler != nullptr ? BMessenger(handler) : BMessenger();
}

} // namespace

void answer_abandoned_message(BMessage* message)
{
	message->SendReply(B_NO_REPLY);
}

BMessenger BMessage::ReturnAddress() const
{
	return fReturnAddress;
}

bool BMessage::IsSourceWaiting() const
{
	return fReplyToken >= 0 && !fReplySent;
}

bool BMessage::IsSourceRemote() const
{
	int32 team = fReturnAddress.Team();
	return team >= 0 && team != OwnTeam();
}

bool BMessage::WasDelivered() const
{
	return fDelivered;
}

bool BMessage::IsReply() const
{
	return fIsReply;
}

const BMessage* BMessage::Previous() const
{
	return fOriginal.get();
}

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	if (reply == nullptr)
		return B_BAD_VALUE;
	if (!fDelivered)
		return B_BAD_REPLY;
	if (fReplySent)
		return B_DUPLICATE_REPLY;
	BMessenger replyMessenger = MessengerFor(replyTo);

	if (fReplyToken >= 0) {
		// A sender waits for this answer.
		fReplySent = true;
		if (IsSourceRemote()) {
			RemoteTransport* transport = remote_transport();
			BMessage answer(*reply);
			answer.fIsReply = true;
			answer.fReturnAddress = replyMessenger;
			return transport != nullptr ? transport->SendReply(fReturnAddress, fReplyToken, answer, timeout)
										: B_BAD_PORT_ID;
		}
		std::shared_ptr<ReplySlot> slot = TokenSpace::Default().TakeReplySlot(fReplyToken);
		if (slot == nullptr)
			return B_TIMED_OUT; // the sender stopped waiting
		auto answer = std::make_unique<BMessage>(*reply);
		answer->fIsReply = true;
		answer->fReturnAddress = replyMessenger;
		slot->Answer(std::move(answer));
		return B_OK;
	}

	// Nobody waits: the answer goes to the return address, with a copy of
	// this message as its Previous().
	BMessenger target = fReturnAddress;
	if (target.LooperToken() < 0 && be_app != nullptr)
		target = be_app_messenger;
	if (target.LooperToken() < 0)
		return B_BAD_REPLY;
	BMessage answer(*reply);
	answer.fIsReply = true;
	answer.fOriginal = std::make_unique<BMessage>(*this);
	status_t status = target.SendMessage(&answer, replyMessenger, timeout);
	if (status == B_OK)
		fReplySent = true;
	return status;
}

status_t BMessage::SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout,
	bigtime_t replyTimeout)
{
	if (reply == nullptr || replyToReply == nullptr)
		return B_BAD_VALUE;
	if (!fDelivered)
		return B_BAD_REPLY;
	if (fReplySent)
		return B_DUPLICATE_REPLY;

	if (fReplyToken < 0 || IsSourceRemote()) {
		// Nobody here waits: send the answer like any message and wait for
		// the answer to it.
		BMessenger target = fReturnAddress;
		if (!IsSourceRemote() && fReplyToken < 0 && target.LooperToken() < 0 && be_app != nullptr)
			target = be_app_messenger;
		if (fReplyToken >= 0) {
			fReplySent = true;
			return B_BAD_PORT_ID; // remote replies that wait for an answer are not carried yet
		}
		BMessage answer(*reply);
		answer.fIsReply = true;
		answer.fOriginal = std::make_unique<BMessage>(*this);
		status_t status = target.SendMessage(&answer, replyToReply, sendTimeout, replyTimeout);
		if (status == B_OK)
			fReplySent = true;
		return status;
	}

	// The sender waits in this process: its answer carries a slot of ours.
	fReplySent = true;
	TokenSpace& tokens = TokenSpace::Default();
	std::shared_ptr<ReplySlot> senderSlot = tokens.TakeReplySlot(fReplyToken);
	if (senderSlot == nullptr)
		return B_TIMED_OUT;
	std::shared_ptr<ReplySlot> ownSlot;
	int32 token = tokens.NewReplySlot(&ownSlot);
	auto answer = std::make_unique<BMessage>(*reply);
	answer->fIsReply = true;
	answer->fReturnAddress.SetTo(OwnTeam(), -1, -1, false);
	answer->fReplyToken = token;
	answer->fDelivered = true; // dropped unread, it still answers us with B_NO_REPLY
	senderSlot->Answer(std::move(answer));
	senderSlot.reset();

	status_t status = B_OK;
	std::unique_ptr<BMessage> answerToAnswer = tokens.WaitForReply(token, ownSlot, replyTimeout, &status);
	if (answerToAnswer == nullptr)
		return status;
	*replyToReply = *answerToAnswer;
	return B_OK;
}
