// The interface kit on the offscreen display: a full redraw of the gallery
// window (500 by 300), and the time from a posted key to the redrawn text.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

#include "kit/interface/StringView.h"
#include "kit/interface/Window.h"
#include "kit/testing/TestDriver.h"
#include "tools/kit-gallery/GalleryWindow.h"

namespace {

const bool sOffscreen = [] {
	setenv("KIT_DISPLAY", "offscreen", 1);
	return true;
}();

// A focusable line that shows the keys typed into it.
class EchoView : public BStringView {
public:
	EchoView(BRect frame) : BStringView(frame, "echo", "", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE) {}
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		fTyped.append(bytes, size_t(numBytes));
		if (fTyped.size() > 60)
			fTyped.erase(0, 30);
		SetText(fTyped.c_str());
	}

private:
	std::string fTyped;
};

void BM_GalleryFullRedraw(benchmark::State& state)
{
	TestDriver driver;
	GalleryWindow* window = new GalleryWindow(false);
	window->Show();
	driver.Sync(window);
	for (auto _ : state) {
		window->Lock();
		window->ChildAt(0)->Invalidate();
		window->UpdateIfNeeded();
		window->Unlock();
	}
	window->Lock();
	window->Quit();
}
BENCHMARK(BM_GalleryFullRedraw)->Unit(benchmark::kMillisecond);

void BM_KeyToRedrawnText(benchmark::State& state)
{
	TestDriver driver;
	BWindow* window = new BWindow(BRect(100, 100, 599, 399), "Echo", B_TITLED_WINDOW, 0);
	EchoView* echo = new EchoView(BRect(10, 10, 489, 30));
	window->AddChild(echo);
	window->Show();
	driver.Sync(window);
	window->Lock();
	echo->MakeFocus(true);
	window->Unlock();
	for (auto _ : state)
		driver.Key(window, 'a'); // returns once the key is handled and drawn
	window->Lock();
	window->Quit();
}
BENCHMARK(BM_KeyToRedrawnText)->Unit(benchmark::kMicrosecond);

} // namespace
