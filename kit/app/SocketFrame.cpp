#include "kit/app/SocketFrame.h"

// Frame layout: see SocketFrame.h.

#include "kit/app/Message.h"
#include "kit/support/ByteOrder.h"

namespace {

constexpr uint32 kFrameMagic = FourCC("LXF1");

void Append32(std::string& out, uint32 value)
{
	uint8 bytes[4];
	WriteBigEndian32(bytes, value);
	out.append(reinterpret_cast<const char*>(bytes), 4);
}

uint32 Read32(std::string_view data, size_t at)
{
	return ReadBigEndian32(reinterpret_cast<const uint8*>(data.data() + at));
}

std::string Header(FrameKind kind, size_t payloadSize)
{
	std::string frame;
	frame.reserve(kFrameHeaderSize + payloadSize);
	Append32(frame, kFrameMagic);
	Append32(frame, kind);
	Append32(frame, uint32(payloadSize));
	return frame;
}

bool KnownKind(uint32 kind)
{
	return kind == FRAME_MESSAGE || kind == FRAME_REPLY || kind == FRAME_FAILURE;
}

} // namespace

std::string EncodeMessageFrame(const BMessenger& target, const BMessage& message)
{
	std::string flattened;
	if (message.Flatten(&flattened) != B_OK || flattened.size() + BMessenger::kFlattenedSize > kMaxFramePayload)
		return std::string();
	std::string frame = Header(FRAME_MESSAGE, BMessenger::kFlattenedSize + flattened.size());
	uint8 address[BMessenger::kFlattenedSize];
	target.FlattenTo(address);
	frame.append(reinterpret_cast<const char*>(address), sizeof(address));
	frame += flattened;
	return frame;
}

std::string EncodeReplyFrame(int32 replyToken, const BMessage& reply)
{
	std::string flattened;
	if (reply.Flatten(&flattened) != B_OK || flattened.size() + 4 > kMaxFramePayload)
		return std::string();
	std::string frame = Header(FRAME_REPLY, 4 + flattened.size());
	Append32(frame, uint32(replyToken));
	frame += flattened;
	return frame;
}

std::string EncodeFailureFrame(int32 replyToken, status_t status)
{
	std::string frame = Header(FRAME_FAILURE, 8);
	Append32(frame, uint32(replyToken));
	Append32(frame, uint32(status));
	return frame;
}

status_t DecodeFrame(FrameKind kind, std::string_view payload, Frame* frame)
{
	frame->kind = kind;
	frame->message.reset();
	switch (kind) {
		case FRAME_MESSAGE: {
			if (payload.size() < BMessenger::kFlattenedSize)
				return B_BAD_DATA;
			frame->target.UnflattenFrom(reinterpret_cast<const uint8*>(payload.data()));
			payload.remove_prefix(BMessenger::kFlattenedSize);
			break;
		}
		case FRAME_REPLY:
			if (payload.size() < 4)
				return B_BAD_DATA;
			frame->replyToken = int32(Read32(payload, 0));
			payload.remove_prefix(4);
			break;
		case FRAME_FAILURE:
			if (payload.size() != 8)
				return B_BAD_DATA;
			frame->replyToken = int32(Read32(payload, 0));
			frame->status = status_t(Read32(payload, 4));
			return frame->replyToken >= 0 && frame->status != B_OK ? B_OK : B_BAD_DATA;
		default:
			return B_BAD_DATA;
	}
	if (kind == FRAME_REPLY && frame->replyToken < 0)
		return B_BAD_DATA;
	auto message = std::make_unique<BMessage>();
	if (message->Unflatten(payload.data(), payload.size()) != B_OK)
		return B_BAD_DATA;
	frame->message = std::move(message);
	return B_OK;
}

void FrameReader::Append(const char* data, size_t size)
{
	// Drop what the frames handed out already used before growing.
	if (fStart > 0 && fStart == fBuffer.size()) {
		fBuffer.clear();
		fStart = 0;
	} else if (fStart > 65536 && fStart > fBuffer.size() / 2) {
		fBuffer.erase(0, fStart);
		fStart = 0;
	}
	fBuffer.append(data, size);
}

FrameReader::Result FrameReader::Next(FrameKind* kind, std::string* payload)
{
	const std::string_view left(fBuffer.data() + fStart, fBuffer.size() - fStart);
	// The header is checked as soon as each of its words is there.
	if (left.size() >= 4 && Read32(left, 0) != kFrameMagic)
		return DAMAGED;
	if (left.size() >= 8 && !KnownKind(Read32(left, 4)))
		return DAMAGED;
	if (left.size() < kFrameHeaderSize)
		return NEED_MORE;
	const uint32 length = Read32(left, 8);
	if (length > kMaxFramePayload)
		return DAMAGED;
	if (left.size() - kFrameHeaderSize < length)
		return NEED_MORE;
	*kind = FrameKind(Read32(left, 4));
	payload->assign(left.data() + kFrameHeaderSize, length);
	fStart += kFrameHeaderSize + length;
	return FRAME_READY;
}
