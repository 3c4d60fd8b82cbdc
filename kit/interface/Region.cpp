#include "kit/interface/Region.h"

namespace {

// Rectangles whose pixels meet or are adjacent (sharing an edge).
bool Touch(BRect a, BRect b)
{
	return a.left <= b.right + 1 && b.left <= a.right + 1 && a.top <= b.bottom + 1 && b.top <= a.bottom + 1;
}

} // namespace

void BRegion::Include(BRect rect)
{
	if (!rect.IsValid())
		return;
	// Merging can make the grown rectangle touch others; repeat until stable.
	bool merged = true;
	while (merged) {
		merged = false;
		for (size_t i = 0; i < fRects.size(); i++) {
			if (Touch(fRects[i], rect)) {
				rect = rect | fRects[i];
				fRects.erase(fRects.begin() + long(i));
				merged = true;
				break;
			}
		}
	}
	fRects.push_back(rect);
}

void BRegion::Include(const BRegion& region)
{
	for (BRect rect : region.fRects)
		Include(rect);
}

void BRegion::IntersectWith(BRect rect)
{
	std::vector<BRect> kept;
	for (BRect r : fRects) {
		BRect cut = r & rect;
		if (cut.IsValid())
			kept.push_back(cut);
	}
	fRects.swap(kept);
}

void BRegion::OffsetBy(float dx, float dy)
{
	for (BRect& r : fRects)
		r.OffsetBy(dx, dy);
}

bool BRegion::Intersects(BRect rect) const
{
	for (BRect r : fRects) {
		if (r.Intersects(rect))
			return true;
	}
	return false;
}

bool BRegion::Contains(BPoint point) const
{
	for (BRect r : fRects) {
		if (r.Contains(point))
			return true;
	}
	return false;
}

BRect BRegion::Frame() const
{
	BRect frame;
	for (BRect r : fRects)
		frame = frame | r;
	return frame;
}
