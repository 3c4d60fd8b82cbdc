#pragma once

// BFont: a family, a face and a size in pixels (points at 72 dots per inch).
// Text is shaped by pango through fontconfig; the plain font is DejaVu Sans
// at 10 pixels, which fits the kit's 13-pixel text rows, the bold font its
// bold face, the fixed font DejaVu Sans Mono.
//
// Thread safety: a BFont is a value; measuring may be done from any thread
// (the text engine serialises its use of pango).

#include <string>

#include "kit/support/SupportDefs.h"

struct font_height {
	float ascent;
	float descent;
	float leading;
};

enum : uint16 {
	B_REGULAR_FACE = 0x0040,
	B_BOLD_FACE = 0x0020,
	B_ITALIC_FACE = 0x0001,
};

// Which properties BView::SetFont takes from the font it is given.
enum : uint32 {
	B_FONT_FAMILY_AND_STYLE = 0x0001,
	B_FONT_SIZE = 0x0002,
	B_FONT_FACE = 0x0100,
	B_FONT_ALL = 0x01ff,
};

class BFont {
public:
	BFont(); // the plain font
	BFont(const BFont* font); // a copy; null gives the plain font
	BFont(const BFont&) = default;
	BFont& operator=(const BFont&) = default;

	status_t SetFamilyAndStyle(const char* family, const char* style);
	void SetSize(float size);
	void SetFace(uint16 face);
	float Size() const { return fSize; }
	uint16 Face() const { return fFace; }
	const char* Family() const { return fFamily.c_str(); }

	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetHeight(font_height* height) const;

	bool operator==(const BFont& other) const
	{
		return fFamily == other.fFamily && fFace == other.fFace && fSize == other.fSize;
	}
	bool operator!=(const BFont& other) const { return !(*this == other); }

private:
	std::string fFamily;
	uint16 fFace;
	float fSize;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
