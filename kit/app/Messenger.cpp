#include "kit/app/Messenger.h"

#include <atomic>
#include <memory>
#include <strings.h>
#include <unistd.h>

#include "kit/app/Handler.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/app/RemoteTransport.h"
#include "kit/app/Roster.h"
#include "kit/app/RosterFolder.h"
#include "kit/app/TokenSpace.h"
#include "kit/support/ByteOrder.h"

namespace {

std::atomic<RemoteTransport*> sRemoteTransport{nullptr};

int32 OwnTeam()
{
	return int32(getpid());
}

constexpr uint32 kFlagPreferred = 1;
constexpr uint32 kFlagStartKnown = 2;
constexpr int kStartShift = 2;
constexpr uint32 kStartMask = 0x3FFFFFFF;

void WriteInt32(uint8* out, int32 value)
{
	WriteBigEndian32(out, uint32(value));
}

int32 ReadInt32(const uint8* in)
{
	return int32(ReadBigEndian32(in));
}

// A messenger to this process's id that was made for an earlier process
// with the id (read back from a saved message): its target is gone.
bool ForEarlierProcess(const BMessenger& messenger)
{
	return messenger.TargetStartKnown() && !messenger.MatchesTargetStart(own_process_start_time());
}

} // namespace

RemoteTransport* set_remote_transport(RemoteTransport* transport)
{
	return sRemoteTransport.exchange(transport);
}

RemoteTransport* remote_transport()
{
	return sRemoteTransport.load();
}

status_t deliver_local_message(const BMessenger& target, BMessage* message)
{
	std::unique_ptr<BMessage> owned(message);
	if (owned == nullptr)
		return B_BAD_VALUE;
	if (!target.IsTargetLocal() || ForEarlierProcess(target))
		return B_BAD_PORT_ID;
	return TokenSpace::Default().Deliver(target, std::move(owned));
}

// #pragma mark - BMessenger

BMessenger::BMessenger() = default;

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
	status_t status = B_OK;
	if (handler != nullptr) {
		int32 looperToken = TokenSpace::Default().HandlerLooper(handler->Token());
		if (looperToken < 0)
			status = B_BAD_HANDLER;
		else if (looper != nullptr && looper->Token() != looperToken)
			status = B_MISMATCHED_VALUES;
		else
			SetTo(OwnTeam(), looperToken, handler->Token(), false);
	} else if (looper != nullptr) {
		SetTo(OwnTeam(), looper->Token(), -1, true);
	} else {
		status = B_BAD_VALUE;
	}
	if (result != nullptr)
		*result = status;
}

BMessenger::BMessenger(const char* signature, int32 team, status_t* result)
{
	status_t status = B_BAD_VALUE;
	app_info info;
	if (team >= 0) {
		status = be_roster->GetRunningAppInfo(team, &info);
		if (status == B_OK && signature != nullptr && strcasecmp(signature, info.signature) != 0)
			status = B_BAD_TEAM_ID;
	} else if (signature != nullptr) {
		status = be_roster->GetAppInfo(signature, &info);
	}
	if (status == B_OK) {
		SetTo(info.team, info.port, -1, true);
		SetTargetStart(process_start_time(info.team));
	}
	else if (status != B_BAD_VALUE)
		status = B_BAD_TEAM_ID;
	if (result != nullptr)
		*result = status;
}

BMessenger::~BMessenger() = default;

bool BMessenger::IsValid() const
{
	if (fTeam < 0 || fLooperToken < 0)
		return false;
	if (!IsTargetLocal()) {
		RemoteTransport* transport = remote_transport();
		return transport != nullptr && transport->IsValid(*this);
	}
	if (ForEarlierProcess(*this))
		return false;
	std::shared_ptr<LooperPort> port = TokenSpace::Default().Port(fLooperToken);
	return port != nullptr && !port->IsClosed();
}

bool BMessenger::IsTargetLocal() const
{
	return fTeam == OwnTeam();
}

BHandler* BMessenger::Target(BLooper** looper) const
{
	BLooper* targetLooper = nullptr;
	BHandler* handler = nullptr;
	if (IsTargetLocal() && !ForEarlierProcess(*this)) {
		TokenSpace& tokens = TokenSpace::Default();
		targetLooper = tokens.Looper(fLooperToken);
		if (targetLooper != nullptr && !fPreferred)
			handler = tokens.Handler(fHandlerToken, fLooperToken);
	}
	if (looper != nullptr)
		*looper = targetLooper;
	return handler;
}

bool BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	if (!IsTargetLocal() || ForEarlierProcess(*this))
		return B_BAD_PORT_ID;
	std::shared_ptr<LooperPort> port = TokenSpace::Default().Port(fLooperToken);
	if (port == nullptr)
		return B_BAD_PORT_ID;
	status_t status = port->lock.LockWithTimeout(timeout);
	if (status != B_OK)
		return status;
	// The looper may have been deleted while we waited for its lock; the lock
	// itself lives on in the port we hold.
	if (port->IsClosed()) {
		port->lock.Unlock();
		return B_BAD_PORT_ID;
	}
	return B_OK;
}

// #pragma mark - sending

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	BMessenger replyMessenger;
	if (replyTo != nullptr)
		replyMessenger = BMessenger(replyTo);
	return SendMessage(message, replyMessenger, timeout);
}

// The queue never fills, so `timeout` never comes into play for local targets.
status_t BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	if (fTeam < 0 || fLooperToken < 0)
		return B_BAD_PORT_ID;
	if (!IsTargetLocal()) {
		RemoteTransport* transport = remote_transport();
		return transport != nullptr ? transport->Send(*this, *message, replyTo, timeout) : B_BAD_PORT_ID;
	}
	if (ForEarlierProcess(*this))
		return B_BAD_PORT_ID;
	auto copy = std::make_unique<BMessage>(*message);
	copy->fReturnAddress = replyTo;
	return TokenSpace::Default().Deliver(*this, std::move(copy));
}

status_t BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}

status_t BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout,
	bigtime_t replyTimeout) const
{
	if (message == nullptr || reply == nullptr)
		return B_BAD_VALUE;
	if (fTeam < 0 || fLooperToken < 0)
		return B_BAD_PORT_ID;
	if (!IsTargetLocal()) {
		RemoteTransport* transport = remote_transport();
		if (transport == nullptr)
			return B_BAD_PORT_ID;
		return transport->SendAndWait(*this, *message, reply, deliveryTimeout, replyTimeout);
	}
	if (ForEarlierProcess(*this))
		return B_BAD_PORT_ID;
	TokenSpace& tokens = TokenSpace::Default();
	std::shared_ptr<LooperPort> port = tokens.Port(fLooperToken);
	if (port == nullptr)
		return B_BAD_PORT_ID;
	if (port->thread.load() == int32(gettid()))
		return B_MESSAGE_TO_SELF;

	BMessage::sAbandonedReplyHook.store(&answer_abandoned_message);
	std::shared_ptr<ReplySlot> slot;
	int32 token = tokens.NewReplySlot(&slot);
	auto copy = std::make_unique<BMessage>(*message);
	copy->fReturnAddress.SetTo(OwnTeam(), -1, -1, false); // answered through the reply slot
	copy->fReplyToken = token;
	status_t status = tokens.Deliver(*this, std::move(copy));
	if (status != B_OK) {
		tokens.TakeReplySlot(token);
		return status;
	}
	std::unique_ptr<BMessage> answer = tokens.WaitForReply(token, slot, replyTimeout, &status);
	if (answer == nullptr)
		return status;
	// The answer may itself wait for a reply (SendReply with a reply to the
	// reply): that duty moves to the caller's message.
	*reply = *answer;
	reply->fReplyToken = answer->fReplyToken;
	reply->fDelivered = true;
	answer->fReplyToken = -1;
	return B_OK;
}

// #pragma mark - identity

bool BMessenger::operator==(const BMessenger& other) const
{
	return fTeam == other.fTeam && fLooperToken == other.fLooperToken && fHandlerToken == other.fHandlerToken
		&& fPreferred == other.fPreferred;
}

void BMessenger::SetTo(int32 team, int32 looperToken, int32 handlerToken, bool preferred)
{
	fTeam = team;
	fLooperToken = looperToken;
	fHandlerToken = handlerToken;
	fPreferred = preferred;
	fStartKnown = false;
	fStart = 0;
	if (team >= 0 && team == OwnTeam())
		SetTargetStart(own_process_start_time());
}

void BMessenger::SetTargetStart(int64 startTime)
{
	fStartKnown = startTime >= 0;
	fStart = fStartKnown ? uint32(uint64(startTime) & kStartMask) : 0;
}

bool BMessenger::MatchesTargetStart(int64 startTime) const
{
	if (!fStartKnown)
		return true;
	return startTime >= 0 && (uint32(uint64(startTime) & kStartMask)) == fStart;
}

void BMessenger::FlattenTo(uint8* out) const
{
	WriteInt32(out, fTeam);
	WriteInt32(out + 4, fLooperToken);
	WriteInt32(out + 8, fHandlerToken);
	uint32 flags = fPreferred ? kFlagPreferred : 0;
	if (fStartKnown)
		flags |= kFlagStartKnown | (fStart << kStartShift);
	WriteInt32(out + 12, int32(flags));
}

void BMessenger::UnflattenFrom(const uint8* in)
{
	fTeam = ReadInt32(in);
	fLooperToken = ReadInt32(in + 4);
	fHandlerToken = ReadInt32(in + 8);
	const uint32 flags = uint32(ReadInt32(in + 12));
	fPreferred = (flags & kFlagPreferred) != 0;
	fStartKnown = (flags & kFlagStartKnown) != 0;
	fStart = fStartKnown ? flags >> kStartShift : 0;
}
