// The dictionary view on the offscreen display with the bundled dictionary:
// from a click on a scroll bar to the new words drawn. A click on the
// horizontal bar's right arrow moves the list to the next page; one on the
// vertical bar's down arrow moves it by one word (across pages at a page's
// end). Each click goes through the bar's request, the listing under the
// store's lock and the redraw.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

#include "dialog/DialogMessages.h"
#include "dialog/DictListing.h"
#include "dialog/DictView.h"
#include "dictionary/DictStore.h"
#include "kit/app/Message.h"
#include "kit/interface/Window.h"
#include "kit/support/Autolock.h"
#include "kit/testing/TestDriver.h"

namespace {

const bool sOffscreen = [] {
	setenv("KIT_DISPLAY", "offscreen", 1);
	return true;
}();

class DictWindow : public BWindow {
public:
	DictWindow() : BWindow(BRect(100, 100, 599, 399), "Dictionary", B_TITLED_WINDOW, 0) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == MSG_DICT_LOOKUP)
			HandleDictLookup(message);
		else
			BWindow::MessageReceived(message);
	}
};

// The window with a DictView over the bundled dictionary, at its beginning;
// null (the benchmark skipped) when the dictionary is missing.
DictWindow* OpenView(TestDriver& driver, benchmark::State& state)
{
	std::string path = std::string(LXQ_PROGRAM_FOLDER) + "/English (American).lxqd";
	{
		BAutolock lock(DictStoreLock);
		if (DictOpenFile(path.c_str(), DICT_READ_ONLY, nullptr) != DICT_OPEN_OK) {
			state.SkipWithError(("cannot open " + path).c_str());
			return nullptr;
		}
	}
	DictWindow* window = new DictWindow();
	DictView* view = new DictView(BRect(130, 30, 289, 150), "DictView");
	window->AddChild(view);
	dictRowCount = int16(view->RowCount());
	window->Show();
	driver.Sync(window);
	PostDictLookup("", 0);
	driver.Sync(window);
	return window;
}

void Close(DictWindow* window)
{
	window->Lock();
	window->Quit();
	BAutolock lock(DictStoreLock);
	DictClose();
}

// Clicks the bar's last arrow in each iteration; back to the beginning of
// the dictionary whenever the first shown word has not changed (the end is
// reached).
void ClickToScroll(benchmark::State& state, const char* barName)
{
	TestDriver driver;
	DictWindow* window = OpenView(driver, state);
	if (window == nullptr)
		return;
	BRect bar = driver.WindowFrameOf(driver.FindView(window, barName));
	BPoint where = bar.RightBottom() - BPoint(4, 4); // the right or down arrow
	std::string before;
	int64 clicks = 0;
	int64 restarts = 0;
	for (auto _ : state) {
		driver.Click(window, where);
		state.PauseTiming();
		window->Lock();
		std::string first = firstShownWord.String();
		window->Unlock();
		if (first == before) {
			restarts++;
			PostDictLookup("", 0);
			driver.Sync(window);
		}
		before = first;
		clicks++;
		state.ResumeTiming();
	}
	state.counters["clicks"] = double(clicks);
	state.counters["restarts"] = double(restarts);
	Close(window);
}

void BM_DictPageScroll(benchmark::State& state)
{
	ClickToScroll(state, "HorzScroll");
}
BENCHMARK(BM_DictPageScroll)->Unit(benchmark::kMillisecond);

void BM_DictWordStep(benchmark::State& state)
{
	ClickToScroll(state, "VertScroll");
}
BENCHMARK(BM_DictWordStep)->Unit(benchmark::kMillisecond);

// A typed wildcard that no word matches, with no letter before it: the
// search walks the whole dictionary before the list shows the words around
// the pattern. The worst a key typed into "Replace With" costs.
void BM_DictWildcardWithoutMatch(benchmark::State& state)
{
	TestDriver driver;
	DictWindow* window = OpenView(driver, state);
	if (window == nullptr)
		return;
	for (auto _ : state) {
		PostDictLookup("*qxz", 0);
		driver.Sync(window);
	}
	Close(window);
}
BENCHMARK(BM_DictWildcardWithoutMatch)->Unit(benchmark::kMillisecond);

} // namespace
