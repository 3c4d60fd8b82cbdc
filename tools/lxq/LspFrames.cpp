#include "tools/lxq/LspFrames.h"

#include <cctype>
#include <charconv>
#include <strings.h>

namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kLengthName = "content-length";
// Bytes of room the buffer keeps when it is mostly empty.
constexpr size_t kKeptRoom = 256 << 10;

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
	return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view Trimmed(std::string_view text)
{
	while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
		text.remove_prefix(1);
	while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
		text.remove_suffix(1);
	return text;
}

} // namespace

LspFrameReader::Result LspFrameReader::Damaged(size_t headerEnd, const char* why, std::string* body)
{
	fStart = headerEnd;
	*body = why;
	return FRAME_DAMAGED;
}

LspFrameReader::Result LspFrameReader::Next(std::string* body)
{
	// Drop what was taken once it is most of the buffer, so appends stay cheap.
	if (fStart > 0 && fStart * 2 >= fBuffer.size()) {
		fBuffer.erase(0, fStart);
		fStart = 0;
		// The room a large frame took is not kept for the small ones after.
		if (fBuffer.capacity() > kKeptRoom && fBuffer.size() < fBuffer.capacity() / 4)
			fBuffer.shrink_to_fit();
	}
	const std::string_view rest = std::string_view(fBuffer).substr(fStart);
	const size_t end = rest.find(kHeaderEnd);
	if (end == std::string_view::npos) {
		if (rest.size() > kLspMaxHeader) {
			// Keep the last bytes: they may begin the end of this header.
			return Damaged(fBuffer.size() - (kHeaderEnd.size() - 1), "header too long", body);
		}
		return FRAME_NEEDS_MORE;
	}
	const size_t bodyStart = fStart + end + kHeaderEnd.size();
	if (end > kLspMaxHeader)
		return Damaged(bodyStart, "header too long", body);
	bool haveLength = false;
	size_t length = 0;
	std::string_view header = rest.substr(0, end);
	while (!header.empty()) {
		size_t lineEnd = header.find("\r\n");
		const std::string_view line = header.substr(0, lineEnd);
		header = lineEnd == std::string_view::npos ? std::string_view() : header.substr(lineEnd + 2);
		const size_t colon = line.find(':');
		if (colon == std::string_view::npos)
			return Damaged(bodyStart, "header line without a colon", body);
		if (!SameNameIgnoringCase(Trimmed(line.substr(0, colon)), kLengthName))
			continue;
		const std::string_view value = Trimmed(line.substr(colon + 1));
		size_t parsed = 0;
		auto [last, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
		if (value.empty() || error != std::errc() || last != value.data() + value.size())
			return Damaged(bodyStart, "Content-Length is not a number", body);
		if (parsed > kLspMaxBody)
			return Damaged(bodyStart, "Content-Length too large", body);
		haveLength = true;
		length = parsed;
	}
	if (!haveLength)
		return Damaged(bodyStart, "header without Content-Length", body);
	if (fBuffer.size() - bodyStart < length)
		return FRAME_NEEDS_MORE;
	body->assign(fBuffer, bodyStart, length);
	fStart = bodyStart + length;
	return FRAME_BODY;
}

std::string LspFrame(std::string_view body)
{
	std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
	frame.append(body);
	return frame;
}
