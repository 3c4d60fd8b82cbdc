#include "tools/lxq/LineInput.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr size_t kReadSize = 1 << 16;

// True when standard input has bytes (or its end) to read at once.
bool InputReady()
{
	pollfd input = {STDIN_FILENO, POLLIN, 0};
	int ready;
	do
		ready = poll(&input, 1, 0);
	while (ready < 0 && errno == EINTR);
	return ready != 0;
}

} // namespace

bool LineInput::Fill()
{
	if (fEnded)
		return false;
	// The other end may be waiting for the answers so far before it sends
	// more.
	if (!InputReady())
		fflush(stdout);
	fBuffer.erase(0, fStart);
	fStart = 0;
	const size_t had = fBuffer.size();
	fBuffer.resize(had + kReadSize);
	ssize_t got;
	do
		got = read(STDIN_FILENO, fBuffer.data() + had, kReadSize);
	while (got < 0 && errno == EINTR);
	fBuffer.resize(had + size_t(got > 0 ? got : 0));
	if (got <= 0) {
		fEnded = true;
		return false;
	}
	return true;
}

bool LineInput::Next(std::string* line)
{
	fCut = false;
	size_t searchFrom = fStart;
	for (;;) {
		const char* begin = fBuffer.data() + searchFrom;
		const void* end = memchr(begin, '\n', fBuffer.size() - searchFrom);
		if (end != nullptr) {
			size_t stop = size_t(static_cast<const char*>(end) - fBuffer.data());
			if (stop - fStart <= kLongestLine) {
				line->assign(fBuffer, fStart, stop - fStart);
				fStart = stop + 1;
				fLineNumber++;
				return true;
			}
		}
		const size_t pending = fBuffer.size() - fStart;
		if (pending > kLongestLine) {
			// Cut before a UTF-8 character the cut would split (one is at
			// most 4 bytes long; bytes that are not UTF-8 are cut where
			// they stand).
			size_t cut = kLongestLine;
			while (cut > kLongestLine - 3 && (uint8_t(fBuffer[fStart + cut]) & 0xC0) == 0x80)
				cut--;
			line->assign(fBuffer, fStart, cut);
			fStart += kLongestLine;
			fCut = true;
			fLineNumber++;
			SkipRestOfLine();
			return true;
		}
		if (!Fill()) {
			if (fStart >= fBuffer.size())
				return false;
			line->assign(fBuffer, fStart, std::string::npos);
			fStart = fBuffer.size();
			fLineNumber++;
			return true;
		}
		searchFrom = fStart + pending;
	}
}

void LineInput::SkipRestOfLine()
{
	for (;;) {
		const void* end = memchr(fBuffer.data() + fStart, '\n', fBuffer.size() - fStart);
		if (end != nullptr) {
			fStart = size_t(static_cast<const char*>(end) - fBuffer.data()) + 1;
			return;
		}
		fStart = fBuffer.size();
		if (!Fill())
			return;
	}
}

bool LineInput::NextNonEmpty(std::string* line)
{
	while (Next(line)) {
		if (!line->empty() && line->back() == '\r')
			line->pop_back();
		if (!line->empty())
			return true;
	}
	return false;
}
