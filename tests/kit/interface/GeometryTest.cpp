#include <gtest/gtest.h>

#include "kit/interface/Rect.h"
#include "kit/interface/Region.h"

TEST(RectTest, EdgesAreIncluded)
{
	struct Case {
		BRect rect;
		float width;
		float height;
		bool valid;
	};
	const Case cases[] = {
		{BRect(0, 0, 9, 9), 9, 9, true},
		{BRect(5, 5, 5, 5), 0, 0, true}, // one pixel
		{BRect(5, 5, 4, 5), -1, 0, false},
		{BRect(), -1, -1, false},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(c.rect.Width(), c.width);
		EXPECT_EQ(c.rect.Height(), c.height);
		EXPECT_EQ(c.rect.IsValid(), c.valid);
	}
	BRect r(0, 0, 9, 9);
	EXPECT_TRUE(r.Contains(BPoint(9, 9)));
	EXPECT_FALSE(r.Contains(BPoint(10, 9)));
	EXPECT_TRUE(r.Intersects(BRect(9, 9, 20, 20)));
	EXPECT_FALSE(r.Intersects(BRect(10, 0, 20, 9)));
	EXPECT_EQ(r & BRect(5, 5, 20, 20), BRect(5, 5, 9, 9));
	EXPECT_FALSE((r & BRect(10, 10, 20, 20)).IsValid());
	EXPECT_EQ(r | BRect(), r); // an invalid rectangle adds nothing
	EXPECT_EQ(r | BRect(20, 20, 30, 30), BRect(0, 0, 30, 30));
}

TEST(RegionTest, IncludesAndMergesTouchingRects)
{
	BRegion region;
	region.Include(BRect(0, 0, 9, 9));
	region.Include(BRect(10, 0, 19, 9)); // adjacent: merged
	region.Include(BRect(50, 50, 59, 59)); // apart: kept
	region.Include(BRect(3, 3, 2, 2)); // invalid: ignored
	EXPECT_EQ(region.CountRects(), 2);
	EXPECT_TRUE(region.Contains(BPoint(19, 9)));
	EXPECT_FALSE(region.Contains(BPoint(30, 30)));
	EXPECT_EQ(region.Frame(), BRect(0, 0, 59, 59));
	region.IntersectWith(BRect(0, 0, 15, 15));
	EXPECT_EQ(region.CountRects(), 1);
	EXPECT_EQ(region.Frame(), BRect(0, 0, 15, 9));
}
