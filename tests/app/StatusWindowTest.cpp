// The status window of the check run's long phases, with the application
// object as the run's host on the offscreen display: it opens with the first
// phase, shows each phase's line, shows a bar while a large phase advances,
// and is gone once the phase is back at 0. What the window shows is recorded
// on its own thread as it handles each status message.

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MessageCodes.h"
#include "app/StatusWindow.h"
#include "checking/StatusPhase.h"
#include "kit/app/Clipboard.h"
#include "kit/interface/StatusBar.h"
#include "kit/interface/StringView.h"
#include "kit/testing/TestDriver.h"
#include "tests/app/AppCheckFixture.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

// What the window showed after one status message.
struct Report {
	const BWindow* window;
	uint32 what;
	std::string line;
	bool barShown;
	float value;
	float max;
	BRect frame;
};

std::mutex sReportsLock;
std::vector<Report> sReports;

void RecordReport(StatReportWindow* window, uint32 what)
{
	Report report{window, what, "", false, 0, 0, window->Frame()};
	if (BStringView* line = dynamic_cast<BStringView*>(window->FindView("StatusString")))
		report.line = line->Text();
	if (BStatusBar* bar = dynamic_cast<BStatusBar*>(window->FindView("StatusBar"))) {
		report.barShown = !bar->IsHidden();
		report.value = bar->CurrentValue();
		report.max = bar->MaxValue();
	}
	std::lock_guard<std::mutex> lock(sReportsLock);
	sReports.push_back(report);
}

class StatusWindowTest : public AppCheckTest {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(TestDriver::IsOffscreen());
		AppCheckTest::SetUp();
		sReports.clear();
		previous = SetStatusReportHook(RecordReport);
	}

	void TearDown() override
	{
		SetStatusPhase(0);
		SetStatusReportHook(previous);
		AppCheckTest::TearDown();
	}

	std::vector<Report> Reports()
	{
		std::lock_guard<std::mutex> lock(sReportsLock);
		return sReports;
	}

	// The lines shown, in order.
	std::vector<std::string> Lines()
	{
		std::vector<std::string> lines;
		for (const Report& report : Reports()) {
			if (report.what == MSG_STATUS)
				lines.push_back(report.line);
		}
		return lines;
	}

	TestDriver driver;
	status_report_hook previous = nullptr;
};

TEST_F(StatusWindowTest, OneWindowShowsEachNewPhaseAndIsGoneAtPhaseZero)
{
	SetStatusPhase(0); // no window: nothing happens
	EXPECT_EQ(driver.FindWindow("Status"), nullptr);

	SetStatusPhase(1);
	BWindow* window = driver.FindWindow("Status");
	ASSERT_NE(window, nullptr) << "no status window with the first phase";
	ASSERT_TRUE(driver.Sync(window));
	EXPECT_TRUE(driver.IsShown(window));
	EXPECT_TRUE(window->IsModal());
	EXPECT_EQ(window->Flags() & B_NOT_RESIZABLE, uint32(B_NOT_RESIZABLE));
	// 200 by 40, placed on the 1024 by 768 screen: centred across, its middle
	// a third of the way down.
	EXPECT_EQ(window->Frame(), BRect(412, 236, 612, 276));
	EXPECT_EQ(driver.WindowFrameOf(driver.FindView(window, "StatusString")), BRect(10, 10, 190, 25));
	EXPECT_EQ(driver.ViewText(driver.FindView(window, "StatusString")), "Reading Document");

	SetStatusPhase(1);
	SetStatusPhase(2);
	ASSERT_TRUE(driver.Sync(window));
	EXPECT_EQ(driver.FindWindow("Status"), window);
	EXPECT_EQ(driver.ViewText(driver.FindView(window, "StatusString")), "Sorting Document");
	// The phases' own messages go to the window; no other is shown.
	{
		BMessage other(MSG_STATUS_PROGRESS);
		ASSERT_EQ(BMessenger(window).SendMessage(&other), B_OK);
		BMessage noText(MSG_STATUS);
		ASSERT_EQ(BMessenger(window).SendMessage(&noText), B_OK);
		ASSERT_TRUE(driver.Sync(window));
	}

	SetStatusPhase(0);
	EXPECT_EQ(driver.FindWindow("Status"), nullptr) << "the window outlived phase 0";
	EXPECT_EQ(statusPhase, 0);
	SetStatusPhase(0);
	EXPECT_EQ(Lines(), (std::vector<std::string>{"Reading Document", "Sorting Document"}));
	EXPECT_EQ(Reports().size(), 2u);
}

// A text of 6,000 words on the clipboard, as a long check would read it.
std::string LargeText()
{
	std::string text;
	for (int paragraph = 0; paragraph < 300; paragraph++) {
		for (int word = 0; word < 4; word++)
			text += "The cat sat, the dog sat. ";
		text += "Some words end ok.\n\n";
	}
	return text;
}

// The progress shown while the line was `line`, in order.
std::vector<Report> ProgressDuring(const std::vector<Report>& reports, const std::string& line)
{
	std::vector<Report> progress;
	for (const Report& report : reports) {
		if (report.what == MSG_STATUS_PROGRESS && report.line == line)
			progress.push_back(report);
	}
	return progress;
}

TEST_F(StatusWindowTest, LargeCheckShowsItsPhasesWithAnAdvancingBarAndEndsWithoutTheWindow)
{
	const std::string text = LargeText();
	{
		BClipboard clipboard("system");
		ASSERT_TRUE(clipboard.Lock());
		clipboard.Clear();
		clipboard.Data()->AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size()), false);
		ASSERT_EQ(clipboard.Commit(), B_OK);
		clipboard.Unlock();
	}
	OpenDictionary();
	app->RequestClipboardCheck();
	ASSERT_TRUE(StepUntilRest(50)) << "the check did not end";
	EXPECT_TRUE(questions.empty());
	// Phase 0 closed the window before the run went on.
	EXPECT_EQ(driver.FindWindow("Status"), nullptr);

	const std::vector<Report> reports = Reports();
	ASSERT_FALSE(reports.empty()) << "no status window was shown";
	for (const Report& report : reports)
		EXPECT_EQ(report.window, reports.front().window) << "more than one window";
	EXPECT_EQ(Lines(), (std::vector<std::string>{"Reading Document", "Sorting Document",
		"Checking Spelling in Document", "Sorting Document", "Checking for Duplicates", "Sorting Document"}));

	struct Phase {
		const char* line;
		float max; // bytes read; items checked: the words and the marks checked after them
	};
	for (const Phase& phase : {Phase{"Reading Document", float(text.size())}, Phase{"Checking Spelling in Document", 8400}}) {
		SCOPED_TRACE(phase.line);
		const std::vector<Report> progress = ProgressDuring(reports, phase.line);
		ASSERT_GE(progress.size(), 10u);
		// Bounded by the steps, not by the words or blocks.
		EXPECT_LE(progress.size(), size_t(kStatusProgressSteps + 1));
		for (size_t i = 0; i < progress.size(); i++) {
			EXPECT_TRUE(progress[i].barShown);
			EXPECT_EQ(progress[i].max, phase.max);
			if (i > 0) {
				EXPECT_GT(progress[i].value, progress[i - 1].value);
			}
		}
		EXPECT_GE(progress.back().value, phase.max * 0.9f);
		// The window made room for the bar under its line.
		EXPECT_EQ(progress.back().frame.Height(), 52);
	}
	// A phase that does not know its size shows no bar.
	for (const Report& report : reports) {
		if (report.what == MSG_STATUS) {
			EXPECT_FALSE(report.barShown) << report.line;
		}
	}
}

} // namespace
