#pragma once

// The frames that carry messages between the processes of one user over
// their roster sockets (ProcessTransport.h). Every integer is big-endian.
//
//   0  uint32  magic 'LXF1'
//   4  uint32  kind (below)
//   8  uint32  payload length in bytes, at most kMaxFramePayload
//  12  payload:
//        FRAME_MESSAGE  16 bytes: the target (BMessenger's flattened form),
//                       then the flattened message (Message.cpp), which holds
//                       its return address and, when the sender waits, the
//                       sender's reply token
//        FRAME_REPLY    int32 reply token, then the flattened reply
//        FRAME_FAILURE  int32 reply token, int32 status: the message the
//                       sender waits for could not be delivered
//
// FrameReader takes the bytes of one connection as they come and gives back
// whole frames; it checks the header before it keeps any payload, so a
// damaged or oversized frame costs no more memory than its header. Frames
// are decoded by DecodeFrame, which checks every length and the message
// itself against the bytes it was given.

#include <memory>
#include <string>
#include <string_view>

#include "kit/app/Messenger.h"
#include "kit/support/SupportDefs.h"

class BMessage;

enum FrameKind : uint32 {
	FRAME_MESSAGE = 1,
	FRAME_REPLY = 2,
	FRAME_FAILURE = 3,
};

constexpr size_t kFrameHeaderSize = 12;
// The largest payload either side writes or accepts.
constexpr size_t kMaxFramePayload = 16 * 1024 * 1024;

struct Frame {
	FrameKind kind = FRAME_MESSAGE;
	BMessenger target; // FRAME_MESSAGE
	int32 replyToken = -1; // FRAME_REPLY, FRAME_FAILURE
	status_t status = B_OK; // FRAME_FAILURE
	std::unique_ptr<BMessage> message; // FRAME_MESSAGE, FRAME_REPLY
};

// The whole frame for `message` to `target`, or for the answer `message` to
// the reply token. The flattened message must already carry its delivery
// block. Empty when the message does not fit in a frame.
std::string EncodeMessageFrame(const BMessenger& target, const BMessage& message);
std::string EncodeReplyFrame(int32 replyToken, const BMessage& reply);
std::string EncodeFailureFrame(int32 replyToken, status_t status);

// B_OK with the frame, or B_BAD_DATA for a payload that is not a valid frame
// of its kind.
status_t DecodeFrame(FrameKind kind, std::string_view payload, Frame* frame);

class FrameReader {
public:
	enum Result {
		FRAME_READY, // *kind and *payload hold the next frame
		NEED_MORE, // all bytes taken so far are part of an unfinished frame
		DAMAGED, // the stream is not a frame stream; drop the connection
	};

	// Appends bytes read from the connection.
	void Append(const char* data, size_t size);
	// The next whole frame, in the order they came.
	Result Next(FrameKind* kind, std::string* payload);
	size_t Buffered() const { return fBuffer.size() - fStart; }

private:
	std::string fBuffer;
	size_t fStart = 0;
};
