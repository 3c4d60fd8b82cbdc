#include "kit/interface/Font.h"

#include <cstring>

#include "kit/interface/display/TextEngine.h"

namespace {

constexpr float kPlainSize = 10;

const BFont sPlain;
const BFont sBold = [] {
	BFont font;
	font.SetFace(B_BOLD_FACE);
	return font;
}();
const BFont sFixed = [] {
	BFont font;
	font.SetFamilyAndStyle("DejaVu Sans Mono", "Book");
	return font;
}();

} // namespace

const BFont* be_plain_font = &sPlain;
const BFont* be_bold_font = &sBold;
const BFont* be_fixed_font = &sFixed;

BFont::BFont() : fFamily("DejaVu Sans"), fFace(B_REGULAR_FACE), fSize(kPlainSize) {}

BFont::BFont(const BFont* font) : BFont()
{
	if (font != nullptr)
		*this = *font;
}

status_t BFont::SetFamilyAndStyle(const char* family, const char* style)
{
	if (family != nullptr) {
		if (family[0] == '\0')
			return B_BAD_VALUE;
		fFamily = family;
	}
	if (style != nullptr) {
		if (strstr(style, "Bold") != nullptr)
			fFace = B_BOLD_FACE;
		else if (strstr(style, "Oblique") != nullptr || strstr(style, "Italic") != nullptr)
			fFace = B_ITALIC_FACE;
		else
			fFace = B_REGULAR_FACE;
	}
	return B_OK;
}

void BFont::SetSize(float size)
{
	if (size > 0 && size < 1000)
		fSize = size;
}

void BFont::SetFace(uint16 face)
{
	fFace = face != 0 ? face : uint16(B_REGULAR_FACE);
}

float BFont::StringWidth(const char* string) const
{
	return StringWidth(string, string != nullptr ? int32(strlen(string)) : 0);
}

float BFont::StringWidth(const char* string, int32 length) const
{
	if (string == nullptr || length <= 0)
		return 0;
	return TextEngine::StringWidth(*this, string, length);
}

void BFont::GetHeight(font_height* height) const
{
	if (height != nullptr)
		TextEngine::GetHeight(*this, height);
}
