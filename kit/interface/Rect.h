/*
 * Does rectangle arithmetic directly on four public edges, without ever reordering them, so a
 * result can be invalid and callers test it with IsValid. InsetBy, OffsetBy and OffsetTo change
 * the rectangle and return it for chaining; the Copy forms run the same code on a temporary and
 * leave the original alone.
 */
#pragma once

// BRect: a rectangle (left, top, right, bottom) that includes both edges, so
// BRect(0, 0, 9, 9) covers 10 by 10 pixels; Width() is right - left (9). A
// rectangle whose right is less than its left (or bottom less than top) is
// invalid and covers nothing.

#include <algorithm>

#include "kit/interface/Point.h"

class BRect {
public:
	float left = 0;
	float top = 0;
	// Right and bottom start below left and top, so a default rectangle is invalid and can be the
	// starting value when joining rectangles with operator|.
	float right = -1;
	float bottom = -1;

	constexpr BRect() = default;
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
	{
	}

	void Set(float l, float t, float r, float b)
	{
		left = l;
		top = t;
		right = r;
		bottom = b;
	}

	constexpr float Width() const { return right - left; }
	constexpr float Height() const { return bottom - top; }
	// Pixels covered, for integer rectangles.
	constexpr int32 IntegerWidth() const { return int32(right - left); }
	constexpr int32 IntegerHeight() const { return int32(bottom - top); }
	constexpr bool IsValid() const { return left <= right && top <= bottom; }

	constexpr BPoint LeftTop() const { return BPoint(left, top); }
	constexpr BPoint RightBottom() const { return BPoint(right, bottom); }
	constexpr BPoint LeftBottom() const { return BPoint(left, bottom); }
	constexpr BPoint RightTop() const { return BPoint(right, top); }

	constexpr bool Contains(BPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
	// Compares edges only, with no validity test: BRect(0, 0, 9, 9) contains itself and also a
	// default rectangle.
	constexpr bool Contains(BRect r) const
	{
		return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
	}
	constexpr bool Intersects(BRect r) const
	{
		// Validity is tested first because inverted edges could pass the comparisons: 5 to 3 would
		// seem to meet 0 to 9. Touching edges count, so 0 to 9 meets 9 to 19.
		return IsValid() && r.IsValid() && r.left <= right && r.right >= left && r.top <= bottom && r.bottom >= top;
	}

	// Negative amounts grow the rectangle. Too large an inset inverts it: 0 to 9 inset by 5
	// becomes 5 to 4, which is invalid.
	BRect& InsetBy(float dx, float dy)
	{
		left += dx;
		top += dy;
		right -= dx;
		bottom -= dy;
		return *this;
	}
	BRect& InsetBy(BPoint d) { return InsetBy(d.x, d.y); }
	BRect& OffsetBy(float dx, float dy)
	{
		left += dx;
		top += dy;
		right += dx;
		bottom += dy;
		return *this;
	}
	BRect& OffsetBy(BPoint d) { return OffsetBy(d.x, d.y); }
	BRect& OffsetTo(float x, float y) { return OffsetBy(x - left, y - top); }
	BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
	BRect InsetByCopy(float dx, float dy) const { return BRect(*this).InsetBy(dx, dy); }
	BRect OffsetByCopy(float dx, float dy) const { return BRect(*this).OffsetBy(dx, dy); }
	BRect OffsetByCopy(BPoint d) const { return BRect(*this).OffsetBy(d); }
	BRect OffsetToCopy(float x, float y) const { return BRect(*this).OffsetTo(x, y); }
	BRect OffsetToCopy(BPoint p) const { return BRect(*this).OffsetTo(p); }

	// Intersection; invalid when the two do not meet.
	constexpr BRect operator&(BRect r) const
	{
		// Separate ranges cross over by themselves: 0 to 4 and 6 to 9 give left 6, right 4.
		return BRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
			std::min(bottom, r.bottom));
	}
	// The smallest rectangle holding both; an invalid operand is ignored.
	constexpr BRect operator|(BRect r) const
	{
		if (!IsValid())
			return r;
		if (!r.IsValid())
			return *this;
		return BRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
			std::max(bottom, r.bottom));
	}
	constexpr bool operator==(const BRect& r) const
	{
		return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
	}
	constexpr bool operator!=(const BRect& r) const { return !(*this == r); }
};

// Defined here because it needs the complete BRect, which Point.h only declares.
inline void BPoint::ConstrainTo(BRect rect)
{
	// std::clamp requires its low bound not to exceed the high one; the max ensures that for an
	// inverted rectangle, where the point lands on the left or top edge.
	x = std::clamp(x, rect.left, std::max(rect.left, rect.right));
	y = std::clamp(y, rect.top, std::max(rect.top, rect.bottom));
}
