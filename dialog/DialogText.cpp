#include "dialog/DialogText.h"

#include <cstring>

#include "checking/TextBoundary.h"
#include "kit/support/MacRoman.h"

std::string ViewText(const char* macRoman)
{
	return macRoman != nullptr ? MacRomanToUtf8(macRoman) : std::string();
}

bool EngineText(const char* utf8, WordText* out)
{
	std::string converted;
	const bool whole = Utf8ToMacRoman(utf8 != nullptr ? utf8 : "", &converted);
	out->Assign(converted.c_str());
	return whole;
}

std::string ContextViewText(const char* block, int32* start, int32* end)
{
	std::string text;
	const int32 length = block != nullptr ? int32(strlen(block)) : 0;
	text.reserve(size_t(length) + size_t(length) / 4);
	int32 viewStart = 0;
	int32 viewEnd = 0;
	for (int32 i = 0; i <= length; i++) {
		if (i == *start)
			viewStart = int32(text.size());
		if (i == *end)
			viewEnd = int32(text.size());
		if (i == length)
			break;
		const char byte = block[i];
		if (byte == kForeignByte)
			text += "\xEF\xBF\xBD";
		else if (uint8(byte) < 0x80)
			text += byte;
		else
			text += MacRomanToUtf8(std::string_view(&block[i], 1));
	}
	*start = viewStart;
	*end = viewEnd;
	return text;
}
