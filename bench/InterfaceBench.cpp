// The interface kit on the offscreen display: a full redraw of the gallery
// window (500 by 300), the time from a posted key to the redrawn text, a
// list of 10,000 items scrolled by a page, and a key typed into a text view
// that holds 100 KB.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

#include "kit/interface/ListItem.h"
#include "kit/interface/ListView.h"
#include "kit/interface/ScrollBar.h"
#include "kit/interface/ScrollView.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "kit/testing/TestDriver.h"
#include "tools/kit-gallery/GalleryWindow.h"
#include "tools/kit-gallery/TextListWindow.h"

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

// One page down the gallery's list of 10,000 items (back to the top at the
// end), redrawn: only the rows in view are drawn.
void BM_ListScrolledByAPage(benchmark::State& state)
{
	TestDriver driver;
	TextListWindow* window = new TextListWindow();
	window->Show();
	driver.Sync(window);
	window->Lock();
	auto* list = static_cast<BListView*>(window->FindView("LongList"));
	BScrollBar* bar = list->ScrollBar(B_VERTICAL);
	float page = 0;
	float max = 0;
	bar->GetSteps(nullptr, &page);
	bar->GetRange(nullptr, &max);
	window->Unlock();
	for (auto _ : state) {
		window->Lock();
		float next = bar->Value() + page;
		bar->SetValue(next > max ? 0 : next);
		window->UpdateIfNeeded();
		window->Unlock();
	}
	window->Lock();
	window->Quit();
}
BENCHMARK(BM_ListScrolledByAPage)->Unit(benchmark::kMillisecond);

// A key typed in the middle of a 100 KB text, from the posted key to the
// redrawn view. Keys alternate between a letter and Backspace, so the text
// stays as it was.
void BM_KeyInA100KBText(benchmark::State& state)
{
	TestDriver driver;
	BWindow* window = new BWindow(BRect(100, 100, 599, 499), "Long Text", B_TITLED_WINDOW, 0);
	BTextView* text = new BTextView(BRect(0, 0, 485, 400), "Text", BRect(4, 4, 481, 396), B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_NAVIGABLE);
	std::string content = TextListWindow::LongText(450);
	text->SetText(content.c_str());
	window->AddChild(new BScrollView("Scroll", text, B_FOLLOW_ALL_SIDES, 0, false, true, B_NO_BORDER));
	window->Show();
	driver.Sync(window);
	window->Lock();
	text->MakeFocus(true);
	text->Select(text->TextLength() / 2, text->TextLength() / 2);
	text->ScrollToSelection();
	window->Unlock();
	state.counters["bytes"] = double(content.size());
	bool letter = true;
	for (auto _ : state) {
		driver.Key(window, letter ? 'a' : char(B_BACKSPACE));
		letter = !letter;
	}
	window->Lock();
	window->Quit();
}
BENCHMARK(BM_KeyInA100KBText)->Unit(benchmark::kMillisecond);

} // namespace
