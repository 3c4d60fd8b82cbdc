#include "checking/TextBoundary.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kit/support/MacRoman.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A letter and one combining accent, and the composed letter Mac Roman has.
struct Composition {
	uint32 mark;
	const char* bases;
	uint32 composed[12];
};

constexpr Composition kCompositions[] = {
	{0x0300, "AEIOUaeiou", {0xC0, 0xC8, 0xCC, 0xD2, 0xD9, 0xE0, 0xE8, 0xEC, 0xF2, 0xF9}},
	{0x0301, "AEIOUaeiou", {0xC1, 0xC9, 0xCD, 0xD3, 0xDA, 0xE1, 0xE9, 0xED, 0xF3, 0xFA}},
	{0x0302, "AEIOUaeiou", {0xC2, 0xCA, 0xCE, 0xD4, 0xDB, 0xE2, 0xEA, 0xEE, 0xF4, 0xFB}},
	{0x0303, "ANOano", {0xC3, 0xD1, 0xD5, 0xE3, 0xF1, 0xF5}},
	{0x0308, "AEIOUaeiouyY", {0xC4, 0xCB, 0xCF, 0xD6, 0xDC, 0xE4, 0xEB, 0xEF, 0xF6, 0xFC, 0xFF, 0x178}},
	{0x030A, "Aa", {0xC5, 0xE5}},
	{0x0327, "Cc", {0xC7, 0xE7}},
};

bool IsCombiningMark(uint32 c)
{
	return c >= 0x0300 && c <= 0x036F;
}

// The Mac Roman byte of `base` with `mark` on it, when Mac Roman has one.
bool Compose(uint32 base, uint32 mark, uint8* byte)
{
	if (base >= 0x80)
		return false;
	for (const Composition& composition : kCompositions) {
		if (composition.mark != mark)
			continue;
		for (int i = 0; composition.bases[i] != '\0'; i++) {
			if (uint32(uint8(composition.bases[i])) == base)
				return UnicodeToMacRoman(composition.composed[i], byte);
		}
	}
	return false;
}

constexpr uint64 kOnes = 0x0101010101010101ull;
constexpr uint64 kHighs = 0x8080808080808080ull;

inline uint64 EightBytes(const char* p)
{
	uint64 word;
	memcpy(&word, p, sizeof(word));
	return word;
}

// How many bytes from `offset` on are ASCII other than NUL.
size_t PlainAsciiRun(std::string_view text, size_t offset)
{
	size_t run = offset;
	while (run + 8 <= text.size()) {
		const uint64 word = EightBytes(text.data() + run);
		if (((word | ((word - kOnes) & ~word)) & kHighs) != 0)
			break;
		run += 8;
	}
	while (run < text.size() && uint8(text[run]) - 1u < 0x7Fu)
		run++;
	return run - offset;
}

bool IsValidUtf8(std::string_view text)
{
	size_t offset = 0;
	uint32 c;
	while (offset < text.size()) {
		while (offset + 8 <= text.size() && (EightBytes(text.data() + offset) & kHighs) == 0)
			offset += 8;
		if (offset == text.size())
			break;
		if (uint8(text[offset]) < 0x80) {
			offset++;
			continue;
		}
		if (!DecodeUtf8(text, &offset, &c))
			return false;
	}
	return true;
}

} // namespace

TextBoundary::TextBoundary(std::string source)
	: TextBoundary(std::move(source), SOURCE_UTF8)
{
}

TextBoundary::TextBoundary(std::string source, SourceEncoding encoding)
	: fSource(std::move(source))
{
	if (fSource.size() >= size_t(UINT32_MAX))
		throw std::bad_alloc();
	fEngine.reserve(fSource.size());
	fStartSteps.reserve(fSource.size() + 1);
	fStartBases.reserve(fSource.size() / kStartBlock + 1);
	if (encoding == SOURCE_UTF8 && IsValidUtf8(fSource)) {
		fEncoding = SOURCE_UTF8;
		const bool marked = fSource.starts_with(kByteOrderMark);
		ReadUtf8(marked ? kByteOrderMark.size() : 0);
	} else {
		fEncoding = SOURCE_MAC_ROMAN;
		ReadMacRoman();
	}
	AppendStart(uint32(fSource.size()));
}

void TextBoundary::ReadUtf8(size_t from)
{
	size_t offset = from;
	const size_t size = fSource.size();
	while (offset < size) {
		// A run of ASCII other than NUL, each byte not followed by a
		// combining accent (U+0300-U+036F: CC or CD lead bytes), is taken
		// whole: each byte is its own.
		size_t run = offset + PlainAsciiRun(fSource, offset);
		if (run < size && run > offset && (uint8(fSource[run]) & 0xFE) == 0xCC)
			run--;
		if (run > offset) {
			fEngine.append(fSource, offset, run - offset);
			AppendStarts(offset, run);
			offset = run;
			continue;
		}
		const size_t start = offset;
		// ASCII not followed by a combining accent is its own byte.
		const uint8 lead = uint8(fSource[offset]);
		if (lead < 0x80 && (offset + 1 == size || (uint8(fSource[offset + 1]) & 0xFE) != 0xCC)) {
			fEngine += lead == 0 ? kForeignByte : char(lead);
			AppendStart(uint32(start));
			offset++;
			continue;
		}
		uint32 c;
		DecodeUtf8(fSource, &offset, &c); // valid: checked before
		// The combining accents that follow belong to this character.
		int marks = 0;
		uint32 mark = 0;
		size_t next = offset;
		uint32 following;
		while (next < fSource.size() && DecodeUtf8(fSource, &next, &following) && IsCombiningMark(following)) {
			marks++;
			mark = following;
			offset = next;
		}
		uint8 byte;
		bool known;
		if (marks == 0)
			known = c != 0 && UnicodeToMacRoman(c, &byte);
		else
			known = marks == 1 && Compose(c, mark, &byte);
		fEngine += known ? char(byte) : kForeignByte;
		AppendStart(uint32(start));
	}
}

void TextBoundary::ReadMacRoman()
{
	fEngine = fSource;
	std::replace(fEngine.begin(), fEngine.end(), '\0', kForeignByte);
	AppendStarts(0, fSource.size());
}

void TextBoundary::AppendStarts(size_t from, size_t to)
{
	size_t i = from;
	while (i < to && !fFullStarts) {
		const size_t inBlock = fStartCount % kStartBlock;
		const size_t n = std::min(to - i, kStartBlock - inBlock);
		if (inBlock == 0 || i + n - 1 - fStartBases.back() > UINT8_MAX) {
			AppendStart(uint32(i++));
			continue;
		}
		// The rest of the block's steps at once.
		const uint32 base = fStartBases.back();
		const size_t at = fStartSteps.size();
		fStartSteps.resize(at + n);
		uint8* steps = fStartSteps.data() + at;
		for (size_t k = 0; k < n; k++)
			steps[k] = uint8(i + k - base);
		fStartCount += n;
		i += n;
	}
	for (; i < to; i++)
		AppendStart(uint32(i));
}

void TextBoundary::AppendStart(uint32 offset)
{
	const size_t i = fStartCount++;
	if (fFullStarts) {
		fStarts.push_back(offset);
		return;
	}
	if (i % kStartBlock == 0)
		fStartBases.push_back(offset);
	const uint32 step = offset - fStartBases.back();
	if (step <= UINT8_MAX) {
		fStartSteps.push_back(uint8(step));
		return;
	}
	// Too far for a byte: every offset from here on is kept whole.
	fStarts.reserve(fSource.size() + 1);
	for (size_t j = 0; j < i; j++)
		fStarts.push_back(StartOf(j));
	fStarts.push_back(offset);
	fFullStarts = true;
	std::vector<uint32>().swap(fStartBases);
	std::vector<uint8>().swap(fStartSteps);
}

size_t TextBoundary::SourceOffset(size_t engineOffset) const
{
	return StartOf(std::min(engineOffset, fEngine.size()));
}

size_t TextBoundary::EngineOffset(size_t sourceOffset) const
{
	if (sourceOffset >= fSource.size())
		return fEngine.size();
	// The last engine byte that begins at or before the offset: low ends on
	// the first one that begins after it.
	size_t low = 0;
	size_t high = fEngine.size();
	while (low < high) {
		const size_t middle = low + (high - low) / 2;
		if (StartOf(middle) <= sourceOffset)
			low = middle + 1;
		else
			high = middle;
	}
	return low == 0 ? 0 : low - 1;
}

std::string TextBoundary::SourceText(size_t start, size_t end) const
{
	end = std::min(end, fEngine.size());
	start = std::min(start, end);
	std::string_view bytes(fSource.data() + StartOf(start), StartOf(end) - StartOf(start));
	if (fEncoding == SOURCE_UTF8)
		return std::string(bytes);
	return MacRomanToUtf8(bytes);
}

TextBoundary::Place TextBoundary::Locate(size_t sourceOffset) const
{
	sourceOffset = std::min(sourceOffset, fSource.size());
	if (!fLinesKnown) {
		for (size_t i = 0; i < fSource.size(); i++) {
			const char c = fSource[i];
			if (c == '\n' || (c == '\r' && (i + 1 == fSource.size() || fSource[i + 1] != '\n')))
				fLineStarts.push_back(i + 1);
		}
		fLinesKnown = true;
	}
	auto after = std::upper_bound(fLineStarts.begin(), fLineStarts.end(), sourceOffset);
	Place place;
	place.line = size_t(after - fLineStarts.begin()) + 1;
	size_t lineStart = after == fLineStarts.begin() ? 0 : *(after - 1);
	if (lineStart == 0 && fEncoding == SOURCE_UTF8 && fSource.starts_with(kByteOrderMark))
		lineStart = std::min(kByteOrderMark.size(), sourceOffset);
	for (size_t i = lineStart; i < sourceOffset; i++) {
		if (fEncoding == SOURCE_MAC_ROMAN || (uint8(fSource[i]) & 0xC0) != 0x80)
			place.column++;
	}
	return place;
}

void TextBoundary::AppendEngineText(std::string_view macRoman, size_t start, size_t end, std::string* out) const
{
	size_t kept = start; // the next engine byte of the range to look at for a foreign character
	for (char c : macRoman) {
		if (c == kForeignByte) {
			while (kept < end && fEngine[kept] != kForeignByte)
				kept++;
			if (kept < end) {
				out->append(fSource, StartOf(kept), StartOf(kept + 1) - StartOf(kept));
				kept++;
				continue;
			}
		}
		if (fEncoding == SOURCE_UTF8)
			out->append(MacRomanToUtf8(std::string_view(&c, 1)));
		else
			*out += c;
	}
}

bool TextBoundary::Rebuild(const std::vector<Edit>& edits, std::string* out) const
{
	std::string rebuilt;
	if (!RebuildRange(0, fEngine.size(), edits, &rebuilt))
		return false;
	// The byte-order mark and everything else before the first engine byte.
	rebuilt.insert(0, fSource, 0, StartOf(0));
	*out = std::move(rebuilt);
	return true;
}

bool TextBoundary::RebuildRange(size_t start, size_t end, const std::vector<Edit>& edits, std::string* out) const
{
	if (start > end || end > fEngine.size())
		return false;
	size_t engineAt = start;
	for (const Edit& edit : edits) {
		if (edit.start < engineAt || edit.start > end || edit.length > end - edit.start)
			return false;
		engineAt = edit.start + edit.length;
	}
	std::string rebuilt;
	rebuilt.reserve(StartOf(end) - StartOf(start) + StartOf(0));
	engineAt = start;
	for (const Edit& edit : edits) {
		rebuilt.append(fSource, StartOf(engineAt), StartOf(edit.start) - StartOf(engineAt));
		AppendEngineText(edit.text, edit.start, edit.start + edit.length, &rebuilt);
		engineAt = edit.start + edit.length;
	}
	rebuilt.append(fSource, StartOf(engineAt), StartOf(end) - StartOf(engineAt));
	*out = std::move(rebuilt);
	return true;
}
