#include "kit/support/MacRoman.h"

namespace {

// Code points of the bytes 0x80-0xFF.
constexpr uint16 kHighHalf[128] = {
	0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, // 80
	0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, // 88
	0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, // 90
	0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, // 98
	0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, // A0
	0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, // A8
	0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, // B0
	0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, // B8
	0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, // C0
	0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, // C8
	0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, // D0
	0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, // D8
	0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, // E0
	0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, // E8
	0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, // F0
	0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7, // F8
};

void AppendUtf8(std::string& out, uint32 c)
{
	if (c < 0x80) {
		out += char(c);
	} else if (c < 0x800) {
		out += char(0xC0 | (c >> 6));
		out += char(0x80 | (c & 0x3F));
	} else {
		out += char(0xE0 | (c >> 12));
		out += char(0x80 | ((c >> 6) & 0x3F));
		out += char(0x80 | (c & 0x3F));
	}
}

} // namespace

uint32 MacRomanToUnicode(uint8 byte)
{
	return byte < 0x80 ? byte : kHighHalf[byte - 0x80];
}

bool UnicodeToMacRoman(uint32 codePoint, uint8* byte)
{
	if (codePoint < 0x80) {
		*byte = uint8(codePoint);
		return true;
	}
	for (int i = 0; i < 128; i++) {
		if (kHighHalf[i] == codePoint) {
			*byte = uint8(0x80 + i);
			return true;
		}
	}
	return false;
}

std::string MacRomanToUtf8(std::string_view macRoman)
{
	std::string out;
	out.reserve(macRoman.size() + macRoman.size() / 4);
	for (char c : macRoman)
		AppendUtf8(out, MacRomanToUnicode(uint8(c)));
	return out;
}

bool DecodeUtf8(std::string_view text, size_t* offset, uint32* codePoint)
{
	size_t i = *offset;
	if (i >= text.size())
		return false;
	uint8 lead = uint8(text[i]);
	int extra;
	uint32 c;
	if (lead < 0x80) {
		extra = 0;
		c = lead;
	} else if ((lead & 0xE0) == 0xC0) {
		extra = 1;
		c = lead & 0x1F;
	} else if ((lead & 0xF0) == 0xE0) {
		extra = 2;
		c = lead & 0x0F;
	} else if ((lead & 0xF8) == 0xF0) {
		extra = 3;
		c = lead & 0x07;
	} else {
		return false;
	}
	if (text.size() - i - 1 < size_t(extra))
		return false;
	for (int k = 1; k <= extra; k++) {
		uint8 next = uint8(text[i + k]);
		if ((next & 0xC0) != 0x80)
			return false;
		c = (c << 6) | (next & 0x3F);
	}
	static constexpr uint32 kSmallest[4] = {0, 0x80, 0x800, 0x10000};
	if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
		return false;
	*codePoint = c;
	*offset = i + 1 + extra;
	return true;
}

bool Utf8ToMacRoman(std::string_view utf8, std::string* out)
{
	out->clear();
	size_t offset = 0;
	while (offset < utf8.size()) {
		uint32 c;
		uint8 byte;
		if (!DecodeUtf8(utf8, &offset, &c) || !UnicodeToMacRoman(c, &byte))
			return false;
		*out += char(byte);
	}
	return true;
}

std::string Utf8ToMacRomanShown(std::string_view utf8, char missing)
{
	std::string text;
	for (size_t at = 0; at < utf8.size();) {
		uint32 codePoint = 0;
		uint8 byte = 0;
		if (!DecodeUtf8(utf8, &at, &codePoint)) {
			at++;
			text += missing;
		} else if (UnicodeToMacRoman(codePoint, &byte) && byte != 0) {
			text += char(byte);
		} else {
			text += missing;
		}
	}
	return text;
}
