// Feeds arbitrary bytes to the socket frame reader as a connection would
// deliver them, in pieces whose sizes the first byte chooses, and decodes
// every frame it gives back. A decoded frame must encode again, and that
// encoding must decode and encode to the same bytes. The same bytes are also read as a roster entry, the other thing a
// process reads from its peers.

#include <cstdlib>
#include <string>

#include "kit/app/Message.h"
#include "kit/app/RosterFolder.h"
#include "kit/app/SocketFrame.h"

namespace {

std::string Encode(const Frame& frame)
{
	switch (frame.kind) {
		case FRAME_MESSAGE:
			return EncodeMessageFrame(frame.target, *frame.message);
		case FRAME_REPLY:
			return EncodeReplyFrame(frame.replyToken, *frame.message);
		case FRAME_FAILURE:
			return EncodeFailureFrame(frame.replyToken, frame.status);
	}
	return std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	const size_t piece = size_t(data[0]) * 97 + 1;
	const char* bytes = reinterpret_cast<const char*>(data + 1);
	const size_t length = size - 1;

	FrameReader reader;
	for (size_t at = 0; at < length; at += piece) {
		reader.Append(bytes + at, std::min(piece, length - at));
		FrameKind kind;
		std::string payload;
		FrameReader::Result result;
		while ((result = reader.Next(&kind, &payload)) == FrameReader::FRAME_READY) {
			if (payload.size() > kMaxFramePayload)
				abort();
			Frame frame;
			if (DecodeFrame(kind, payload, &frame) != B_OK)
				continue;
			const std::string again = Encode(frame);
			FrameReader second;
			second.Append(again.data(), again.size());
			FrameKind secondKind;
			std::string secondPayload;
			Frame secondFrame;
			if (second.Next(&secondKind, &secondPayload) != FrameReader::FRAME_READY || secondKind != kind
				|| DecodeFrame(secondKind, secondPayload, &secondFrame) != B_OK || Encode(secondFrame) != again)
				abort();
		}
		if (result == FrameReader::DAMAGED)
			break;
	}

	RosterEntry entry;
	if (ParseRosterEntry(std::string_view(bytes, length), &entry)) {
		RosterEntry again;
		if (!ParseRosterEntry(FormatRosterEntry(entry), &again) || FormatRosterEntry(again) != FormatRosterEntry(entry))
			abort();
	}
	return 0;
}
