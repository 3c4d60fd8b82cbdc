#include "checking/ProblemKinds.h"

#include <cstring>

#include "checking/WordItem.h"

const char* ProblemKindText(int16 errType, int16 isDouble)
{
	static constexpr struct {
		uint32 kind;
		const char* text;
	} kTexts[] = {
		{KIND_CAPITALIZE, "Capitalize?"},
		{KIND_TWO_SPACES, "Two spaces wanted after a period"},
		{KIND_SPACE_BEFORE_PUNCT, "Space before punctuation"},
		{KIND_EXTRA_SPACES, "Extra spaces between words"},
		{KIND_SPELLING, "Spelling error"},
		{KIND_A_BEFORE_VOWEL, "A before vowel"},
		{KIND_AN_BEFORE_CONSONANT, "An before consonant"},
		{KIND_PROPER_NOUN, "Uncapitalized proper noun"},
	};
	if (isDouble != 0)
		return "Repeated word";
	for (const auto& each : kTexts) {
		if ((uint32(uint16(errType)) & each.kind) != 0)
			return each.text;
	}
	return "Unknown";
}
