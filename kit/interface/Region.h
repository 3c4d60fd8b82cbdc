#pragma once

// BRegion: a set of pixels kept as a list of rectangles, used for the part of
// a window that must be redrawn. Rectangles may overlap; Frame() is their
// bounding box. Small lists are all the window update needs, so rectangles
// that overlap or touch are merged into their bounding box when added, which
// keeps the list short at the cost of redrawing a little more.

#include <vector>

#include "kit/interface/Rect.h"

class BRegion {
public:
	BRegion() = default;
	explicit BRegion(BRect rect) { Include(rect); }

	void Include(BRect rect);
	void Include(const BRegion& region);
	void IntersectWith(BRect rect);
	void OffsetBy(float dx, float dy);
	void MakeEmpty() { fRects.clear(); }

	bool Intersects(BRect rect) const;
	bool Contains(BPoint point) const;
	BRect Frame() const;
	int32 CountRects() const { return int32(fRects.size()); }
	BRect RectAt(int32 index) const { return fRects.at(size_t(index)); }
	bool IsEmpty() const { return fRects.empty(); }

private:
	std::vector<BRect> fRects;
};
