// Double-clicks on X11 are told by the server's times of the presses, which
// say when the person clicked, not by when the program got to read them.

#include <gtest/gtest.h>

#include "kit/interface/display/X11Display.h"

namespace {

TEST(X11Clicks, PressesAreTimedByTheServerNotByTheirReading)
{
	constexpr bigtime_t kInterval = 500000;
	const struct {
		const char* name;
		xcb_timestamp_t earlier;
		bigtime_t earlierRead;
		xcb_timestamp_t later;
		bigtime_t laterRead;
		bool within;
	} cases[] = {
		{"read late, made close together", 1000, 0, 1150, 900000, true},
		{"read together, made far apart", 1000, 5000000, 2500, 5000100, false},
		{"just within", 1000, 0, 1500, 0, true},
		{"just past", 1000, 0, 1501, 0, false},
		{"across the wrap of the server's clock", 0xffffff00u, 0, 0x40, 0, true},
		{"an earlier time is far away, not close", 2000, 0, 1900, 0, false},
		{"no server time: by the reading", 0, 0, 1150, 400000, true},
		{"no server time, read far apart", 1000, 0, 0, 900000, false},
	};
	for (const auto& c : cases)
		EXPECT_EQ(PressesWithin(c.earlier, c.earlierRead, c.later, c.laterRead, kInterval), c.within) << c.name;
}

} // namespace
