// Feeds arbitrary bytes through the text boundary: the engine text never
// holds a NUL, the untouched text comes back byte for byte, positions map
// back to themselves, and an edit of every ASCII letter (each replaced by
// itself upper-cased) changes only the letters' own bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "checking/TextBoundary.h"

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
		boundary.Locate(boundary.SourceOffset(i));
	}
	Require(boundary.Rebuild(edits, &rebuilt));
	Require(rebuilt == expected);
	return 0;
}
