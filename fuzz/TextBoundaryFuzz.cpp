// Feeds arbitrary bytes through the text boundary: the engine text never
// holds a NUL, the untouched text comes back byte for byte, positions map
// back to themselves, and an edit of every ASCII letter (each replaced by
// itself upper-cased) changes only the letters' own bytes. The same text read
// as a document's blocks is cut into blocks that follow each other, and the
// blocks given back unchanged are the text again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "checking/BlockText.h"
#include "checking/DocumentBlocks.h"
#include "checking/TextBoundary.h"
#include "dictionary/DictMemory.h"

namespace {

void Require(bool condition)
{
	if (!condition)
		abort();
}

bool IsAsciiLetter(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string source(reinterpret_cast<const char*>(data), size);
	const TextBoundary boundary(source);
	const std::string& engine = boundary.Engine();
	Require(engine.find('\0') == std::string::npos);

	std::string rebuilt;
	Require(boundary.Rebuild({}, &rebuilt));
	Require(rebuilt == source);

	std::vector<TextBoundary::Edit> edits;
	std::string expected = source;
	for (size_t i = 0; i <= engine.size(); i++) {
		Require(boundary.EngineOffset(boundary.SourceOffset(i)) == i);
		if (i < engine.size() && IsAsciiLetter(engine[i])) {
			edits.push_back({i, 1, std::string(1, char(engine[i] & ~0x20))});
			expected[boundary.SourceOffset(i)] = char(engine[i] & ~0x20);
		}
		// Locate counts its line's characters: every offset of a long line
		// would make a run quadratic.
		if (i < 64 || i % 512 == 0 || i == engine.size())
			boundary.Locate(boundary.SourceOffset(i));
	}
	Require(boundary.Rebuild(edits, &rebuilt));
	Require(rebuilt == expected);

	DocumentBlocks blocks(boundary);
	std::string given = source.substr(0, boundary.SourceOffset(0));
	size_t position = 0;
	do {
		size_t end = 0;
		Require(blocks.ReadBlock(position, &end) == 1);
		// A run is cut after 12,000 bytes; a line end may still come after them.
		Require((end > position || end == engine.size()) && end - position <= 12001);
		Require(engine.compare(position, end - position, currentBlockText, size_t(currentBlockLength)) == 0);
		std::string bytes;
		Require(!blocks.TakeBlock(&bytes));
		given += bytes;
		position = end;
	} while (position < engine.size());
	FreeBlock(currentBlockText);
	Require(given == source);
	return 0;
}
