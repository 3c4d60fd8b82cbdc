#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/app/ProgramAlert.h"

namespace {

std::vector<std::string> sShown;

void Capture(const char* text)
{
	sShown.push_back(text);
}

} // namespace

TEST(ProgramAlert, ReachesTheInstalledFunctionInUtf8)
{
	sShown.clear();
	alert_function previous = SetAlertFunction(Capture);
	ShowAlert("Cannot add \"caf\x8e\".");
	ShowAlert(nullptr);
	EXPECT_EQ(SetAlertFunction(previous), Capture);
	ASSERT_EQ(sShown.size(), 2u);
	EXPECT_EQ(sShown[0], "Cannot add \"caf\xC3\xA9\".");
	EXPECT_EQ(sShown[1], "");
}
