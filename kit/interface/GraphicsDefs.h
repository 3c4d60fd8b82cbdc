#pragma once

// Colours and drawing modes.
//
// Colours are drawn opaque: the alpha byte is kept (views store what they
// are given) but drawing ignores it, except that a view colour equal to
// B_TRANSPARENT_COLOR means "do not erase the background".

#include "kit/support/SupportDefs.h"

struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;

	constexpr bool operator==(const rgb_color& o) const
	{
		return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
	}
	constexpr bool operator!=(const rgb_color& o) const { return !(*this == o); }
};

constexpr rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
	return rgb_color{red, green, blue, alpha};
}

constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};

enum drawing_mode {
	B_OP_COPY,
	B_OP_OVER,
	B_OP_INVERT,
};

// An 8 by 8 pattern: set bits draw in the high colour, clear bits in the low
// colour.
struct pattern {
	uint8 data[8];

	constexpr bool operator==(const pattern& o) const
	{
		for (int i = 0; i < 8; i++) {
			if (data[i] != o.data[i])
				return false;
		}
		return true;
	}
};

constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
constexpr pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};
constexpr pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};
