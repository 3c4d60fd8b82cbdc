#pragma once

// BPoint: a position in a view's, a window's or the screen's coordinates.
// Integer coordinates name pixels: (0, 0) is the top left pixel.

#include "kit/support/SupportDefs.h"

class BRect;

class BPoint {
public:
	float x = 0;
	float y = 0;

	constexpr BPoint() = default;
	constexpr BPoint(float x, float y) : x(x), y(y) {}

	void Set(float newX, float newY)
	{
		x = newX;
		y = newY;
	}
	// Moves the point into `rect` when it lies outside.
	void ConstrainTo(BRect rect);

	constexpr BPoint operator+(const BPoint& other) const { return BPoint(x + other.x, y + other.y); }
	constexpr BPoint operator-(const BPoint& other) const { return BPoint(x - other.x, y - other.y); }
	BPoint& operator+=(const BPoint& other)
	{
		x += other.x;
		y += other.y;
		return *this;
	}
	BPoint& operator-=(const BPoint& other)
	{
		x -= other.x;
		y -= other.y;
		return *this;
	}
	constexpr bool operator==(const BPoint& other) const { return x == other.x && y == other.y; }
	constexpr bool operator!=(const BPoint& other) const { return !(*this == other); }
};

constexpr BPoint B_ORIGIN(0, 0);
