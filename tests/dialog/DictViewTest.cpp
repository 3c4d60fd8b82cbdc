// The dictionary view on the offscreen display: the lookup requests, paging
// with the scroll bars, selection and double click, over a small dictionary
// of several pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dialog/DialogMessages.h"
#include "dialog/DictList.h"
#include "dialog/DictListing.h"
#include "dialog/DictView.h"
#include "dialog/GuessListState.h"
#include "dictionary/DictStore.h"
#include "kit/interface/ScrollBar.h"
#include "kit/support/Autolock.h"
#include "tests/kit/interface/InterfaceTestSupport.h"
#include "tests/support/TempDictionary.h"

namespace {

// A window that answers lookups as the spelling dialog does and keeps the
// list's notices.
class DictWindow : public BWindow {
public:
	struct Notice {
		uint32 what;
		int32 index;
		bool isSelected;
	};

	DictWindow() : BWindow(BRect(100, 100, 599, 399), "Dictionary", B_TITLED_WINDOW, 0) {}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case MSG_DICT_LOOKUP:
			HandleDictLookup(message);
			break;
		case MSG_DICT_SELECTED:
		case MSG_DICT_INVOKED: {
			Notice notice{message->what, -2, false};
			message->FindInt32("index", &notice.index);
			message->FindBool("isSelected", &notice.isSelected);
			std::lock_guard<std::mutex> lock(fLock);
			fNotices.push_back(notice);
			break;
		}
		default:
			BWindow::MessageReceived(message);
		}
	}

	std::vector<Notice> TakeNotices()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return std::exchange(fNotices, {});
	}

private:
	std::mutex fLock;
	std::vector<Notice> fNotices;
};

// Words that sort as listed (Mac Roman; "caf\x8E" is café), then enough
// numbered words for several pages.
std::vector<std::string> FixtureWords()
{
	std::vector<std::string> words = {"Apple", "apple", "apricot", "banana", "bandana", "cafe", "caf\x8E",
		"cat", "cats"};
	for (int i = 0; i < 700; i++) {
		char buffer[16];
		snprintf(buffer, sizeof(buffer), "w%05d", i);
		words.push_back(buffer);
	}
	return words;
}

class DictViewTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		firstShownWord.Clear();
		dictScroll = DictScrollValues();
		guessListFilled = false;
		{
			BAutolock lock(DictStoreLock);
			ASSERT_GT(DictLastEntry(), 2) << "the fixture needs several pages";
		}
		fWindow = new DictWindow();
		fView = new DictView(BRect(130, 30, 289, 150), "DictView");
		fView->List()->SetSelectionMessage(new BMessage(MSG_DICT_SELECTED));
		fView->List()->SetInvocationMessage(new BMessage(MSG_DICT_INVOKED));
		fWindow->AddChild(fView);
		dictRowCount = int16(fView->RowCount());
		ShowAndWait(fDriver, fWindow);
		Request("");
	}

	void TearDown() override { CloseWindow(fWindow); }

	void Request(const std::string& str)
	{
		PostDictLookup(str.c_str(), 0);
		ASSERT_TRUE(fDriver.Sync(fWindow));
	}

	std::vector<std::string> Rows()
	{
		BAutolock lock(fWindow);
		std::vector<std::string> rows;
		for (int32 i = 0; i < fView->RowCount(); i++)
			rows.push_back(fView->List()->WordAt(i));
		return rows;
	}

	std::string FirstRow() { return Rows().front(); }

	// Master index entry `entry`'s word: the first word of that page.
	static std::string PageFirst(int16 entry)
	{
		BAutolock lock(DictStoreLock);
		return DictEntryKey(entry);
	}

	// The fixture word before `word`.
	std::string Before(const std::string& word) const
	{
		auto at = std::find(fWords.begin(), fWords.end(), word);
		return at == fWords.begin() || at == fWords.end() ? std::string() : *(at - 1);
	}

	// Points on the bars, in the window's coordinates.
	BPoint VerticalBar(float fromTop)
	{
		BRect frame = fDriver.WindowFrameOf(fDriver.FindView(fWindow, "VertScroll"));
		return fromTop >= 0 ? BPoint(frame.left + 6, frame.top + fromTop)
							: BPoint(frame.left + 6, frame.bottom + fromTop);
	}

	BPoint RowPoint(int32 row)
	{
		BRect frame = fDriver.WindowFrameOf(fView->List());
		return BPoint(frame.left + 20, frame.top + 13 * float(row) + 6);
	}

	static inline std::vector<std::string> fWords = FixtureWords();
	static inline TempDictionary* fDictionary = nullptr;

	static void SetUpTestSuite() { fDictionary = new TempDictionary(fWords, "lxq-dictview", DICT_READ_WRITE); }
	static void TearDownTestSuite()
	{
		delete fDictionary;
		fDictionary = nullptr;
	}

	TestDriver fDriver;
	DictWindow* fWindow = nullptr;
	DictView* fView = nullptr;
};

} // namespace

TEST_F(DictViewTest, RequestsListTheWordsAround)
{
	const std::string page1 = PageFirst(1);
	const std::string page2 = PageFirst(2);
	const std::string last = fWords.back();
	const std::string nearEnd = Before(Before(page1)); // the list from it runs into page 1
	struct Case {
		std::string request;
		std::string first; // the list's first row afterwards
		std::string second;
	};
	// In order: steps go from the list that the case before left.
	const Case cases[] = {
		{"", "Apple", "apple"},
		{"  apricot", "apricot", "banana"}, // stored: from the word itself
		{"APRICOT", "apricot", "banana"}, // not stored: the neighbour with the longer beginning
		{"bam", "banana", "bandana"},
		{"cag", "caf\x8E", "cat"}, // a tie: the earlier neighbour
		{"!", "Apple", "apple"}, // before the first word
		{"zzzz", last, ""}, // after the last
		{">", last, ""}, // at the end: nothing changes
		{last, last, ""},
		{"apple", "apple", "apricot"},
		{"<", "Apple", "apple"},
		{"<", "Apple", "apple"}, // at the beginning: nothing changes
		{">", "apple", "apricot"},
		{Before(page1), Before(page1), page1},
		{">", page1, fWords[size_t(std::find(fWords.begin(), fWords.end(), page1) - fWords.begin() + 1)]},
		{"<", Before(page1), page1}, // back across the page boundary
		{"<" + fWords[size_t(std::find(fWords.begin(), fWords.end(), page2) - fWords.begin() + 1)], page2, ""},
		{"ba*dana", "bandana", "cafe"}, // a wildcard: the first word that matches
		{"c*z", "cafe", "caf\x8E"}, // no match: the words around it
		{"- ", "Apple", "apple"}, // a dash and a space: deletes nothing
		{"-bandana", "cafe", "caf\x8E"}, // deleted: from the word after it
		{"bandana", "banana", "cafe"},
		{"-" + nearEnd, Before(page1), page1}, // the changed page is written back while listing
	};
	for (const Case& c : cases) {
		Request(c.request);
		std::vector<std::string> rows = Rows();
		EXPECT_EQ(rows[0], c.first) << "request \"" << c.request << "\"";
		if (!c.second.empty()) {
			EXPECT_EQ(rows[1], c.second) << "request \"" << c.request << "\"";
		}
	}
	EXPECT_EQ(Rows().size(), 8u);
	BAutolock lock(DictStoreLock);
	int32 pos;
	for (const std::string& word : fWords)
		EXPECT_EQ(DictLookup(word.c_str(), pos), word != "bandana" && word != nearEnd) << word;
	for (const std::string& word : {std::string("bandana"), nearEnd}) {
		DictLookup(word.c_str(), pos);
		DictInsertWord(word.c_str());
	}
}

TEST_F(DictViewTest, AccentedWordsAreShownInUtf8)
{
	Request("cafe");
	BAutolock lock(fWindow);
	EXPECT_STREQ(fView->List()->WordAt(1), "caf\x8E");
	EXPECT_EQ(fView->List()->WordTextAt(1), "caf\xC3\xA9");
}

TEST_F(DictViewTest, ScrollBarsStepThroughAPageAndFromPageToPage)
{
	const std::string page1 = PageFirst(1);
	auto barValues = [this] {
		BAutolock lock(fWindow);
		auto* vertical = static_cast<BScrollBar*>(fView->FindView("VertScroll"));
		auto* horizontal = static_cast<BScrollBar*>(fView->FindView("HorzScroll"));
		return std::make_pair(vertical->Value(), horizontal->Value());
	};
	const BPoint up = VerticalBar(4);
	const BPoint down = VerticalBar(-4);

	// The arrows step one word, across the page boundary.
	Request(Before(page1));
	ASSERT_TRUE(fDriver.Click(fWindow, down));
	EXPECT_EQ(FirstRow(), page1);
	EXPECT_EQ(barValues(), std::make_pair(0.0f, 1.0f)) << "the first word of page 1";
	ASSERT_TRUE(fDriver.Click(fWindow, up));
	EXPECT_EQ(FirstRow(), Before(page1));

	// At the first word of the dictionary the up arrow changes nothing, and
	// the bar still steps from there afterwards.
	Request("");
	ASSERT_TRUE(fDriver.Click(fWindow, up));
	EXPECT_EQ(FirstRow(), "Apple");
	EXPECT_EQ(barValues().first, 0);
	ASSERT_TRUE(fDriver.Click(fWindow, down));
	EXPECT_EQ(FirstRow(), "apple");

	// A click in the track moves by a list's rows within the page and clears
	// the selection.
	Request("");
	ASSERT_TRUE(fDriver.Click(fWindow, RowPoint(1)));
	fWindow->TakeNotices();
	ASSERT_TRUE(fDriver.Click(fWindow, VerticalBar(-20)));
	EXPECT_EQ(FirstRow(), fWords[8]);
	EXPECT_EQ(barValues().first, 8);
	auto notices = fWindow->TakeNotices();
	ASSERT_EQ(notices.size(), 1u);
	EXPECT_FALSE(notices[0].isSelected);

	// The wheel over the rows turns the vertical bar, three words a notch.
	Request("");
	ASSERT_TRUE(fDriver.Wheel(fWindow, RowPoint(3), 1));
	EXPECT_EQ(FirstRow(), fWords[3]);

	// The horizontal arrows go to the first word of the next page.
	BRect horizontal = fDriver.WindowFrameOf(fDriver.FindView(fWindow, "HorzScroll"));
	ASSERT_TRUE(fDriver.Click(fWindow, BPoint(horizontal.right - 4, horizontal.top + 6)));
	EXPECT_EQ(FirstRow(), page1);
	ASSERT_TRUE(fDriver.Click(fWindow, BPoint(horizontal.right - 4, horizontal.top + 6)));
	EXPECT_EQ(FirstRow(), PageFirst(2));
	ASSERT_TRUE(fDriver.Click(fWindow, BPoint(horizontal.left + 4, horizontal.top + 6)));
	EXPECT_EQ(FirstRow(), page1);
}

TEST_F(DictViewTest, ClicksSelectAndDoubleClicksInvoke)
{
	using Notice = DictWindow::Notice;
	auto same = [](const std::vector<Notice>& got, const std::vector<Notice>& want) {
		if (got.size() != want.size())
			return false;
		for (size_t i = 0; i < got.size(); i++) {
			if (got[i].what != want[i].what || got[i].index != want[i].index
				|| (got[i].what == MSG_DICT_SELECTED && got[i].isSelected != want[i].isSelected))
				return false;
		}
		return true;
	};
	BRect list = fDriver.WindowFrameOf(fView->List());

	// Two quick clicks on different rows: a selection, then an invocation of
	// the second row.
	ASSERT_TRUE(fDriver.Click(fWindow, RowPoint(2)));
	ASSERT_TRUE(fDriver.Click(fWindow, RowPoint(5), 2));
	EXPECT_TRUE(same(fWindow->TakeNotices(), {{MSG_DICT_SELECTED, 2, true}, {MSG_DICT_INVOKED, 5, false}}));

	// A second click that follows a press elsewhere in the window is a click.
	ASSERT_TRUE(fDriver.Click(fWindow, BPoint(20, 20)));
	ASSERT_TRUE(fDriver.Click(fWindow, RowPoint(4), 2));
	EXPECT_TRUE(same(fWindow->TakeNotices(), {{MSG_DICT_SELECTED, 4, true}}));

	// Below the last row selects the last row; dragging above the list, the
	// first.
	ASSERT_TRUE(fDriver.Click(fWindow, BPoint(list.left + 20, list.bottom)));
	ASSERT_TRUE(fDriver.Press(fWindow, RowPoint(3)));
	ASSERT_TRUE(fDriver.MoveTo(fWindow, BPoint(list.left + 20, list.top - 10)));
	ASSERT_TRUE(fDriver.Release(fWindow, BPoint(list.left + 20, list.top - 10)));
	EXPECT_TRUE(same(fWindow->TakeNotices(), {{MSG_DICT_SELECTED, 7, true}, {MSG_DICT_SELECTED, 0, true}}));
	EXPECT_EQ(fDriver.PixelAt(fWindow, RowPoint(0) + BPoint(60, 0)), make_color(180, 180, 180));

	// The selection moves with its word on a step, and is cleared when the
	// word leaves the list.
	Request("apricot");
	ASSERT_TRUE(fDriver.Click(fWindow, RowPoint(2)));
	std::string word = Rows()[2];
	Request("<");
	{
		BAutolock lock(fWindow);
		EXPECT_EQ(fView->List()->SelectedIndex(), 3);
		EXPECT_STREQ(fView->List()->SelectedWord(), word.c_str());
	}
	for (int i = 0; i < 4; i++)
		Request(">");
	{
		BAutolock lock(fWindow);
		EXPECT_FALSE(fView->List()->HasSelection());
	}
	auto notices = fWindow->TakeNotices();
	ASSERT_FALSE(notices.empty());
	EXPECT_FALSE(notices.back().isSelected);
}

// Another thread uses the store and lists while the window pages: the
// window's lock is always taken before DictStoreLock, so neither waits for
// the other for ever.
TEST_F(DictViewTest, ListingFromAnotherThreadWhileThePagesTurn)
{
	auto other = std::async(std::launch::async, [] {
		int32 rounds = 0;
		for (; rounds < 100; rounds++) {
			{
				BAutolock lock(DictStoreLock);
				int32 pos;
				DictLookup("cat", pos);
				PostDictLookup("cat", 0); // posting never waits for the window
			}
			listDictionaryAt(rounds % 2 == 0 ? "apple" : ">", 0);
		}
		return rounds;
	});
	BRect horizontal = fDriver.WindowFrameOf(fDriver.FindView(fWindow, "HorzScroll"));
	const BPoint right(horizontal.right - 4, horizontal.top + 6);
	const BPoint down = VerticalBar(-4);
	for (int i = 0; i < 50; i++) {
		if (!fDriver.Click(fWindow, right) || !fDriver.Click(fWindow, down)) {
			ADD_FAILURE() << "the window did not answer a click";
			break;
		}
	}
	if (other.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
		ADD_FAILURE() << "the other thread is blocked: the locks were taken in both orders";
		std::abort(); // nothing can be cleaned up behind a deadlock
	}
	EXPECT_EQ(other.get(), 100);
	EXPECT_TRUE(fDriver.Sync(fWindow));
}

// Steps, lookups and deletions in a seeded random order agree with the
// sorted word list they stand for, across page boundaries, at both ends and
// after deletions have emptied whole pages.
TEST(DictListingTest, StepsAndDeletionsFollowTheWordOrder)
{
	std::vector<std::string> words;
	for (int i = 0; i < 2000; i++) {
		char buffer[16];
		snprintf(buffer, sizeof(buffer), "w%04d", i);
		words.push_back(buffer);
	}
	TempDictionary dictionary(words, "lxq-dictsteps", DICT_READ_WRITE);
	{
		BAutolock lock(DictStoreLock);
		ASSERT_GE(DictLastEntry(), 6);
	}
	std::vector<std::string> model = words;
	auto at = [&model](const std::string& word) {
		return size_t(std::lower_bound(model.begin(), model.end(), word) - model.begin());
	};
	auto rowsFrom = [&model](size_t first) {
		std::string text;
		for (size_t i = first; i < std::min(model.size(), first + 8); i++)
			text += model[i] + "\n";
		return text;
	};
	std::string first = model.front();
	uint32 seed = 12345;
	// A random walk, then the first shown word deleted 400 times over (a
	// page and more emptied), then the walk again.
	for (int round = 0; round < 4000; round++) {
		seed = seed * 1103515245 + 12345;
		uint32 pick = round >= 1500 && round < 1900 ? 80 : (seed >> 8) % 100;
		size_t index = at(first);
		std::string request;
		size_t expected = index;
		if (pick < 40) {
			request = ">";
			expected = std::min(index + 1, model.size() - 1);
		} else if (pick < 75) {
			request = "<";
			expected = index == 0 ? 0 : index - 1;
		} else if (pick < 85) {
			// The list then starts with the word that followed the deleted one.
			size_t victim = std::min(model.size() - 1, index + (pick == 80 ? 0 : (seed >> 20) % 3));
			request = "-" + model[victim];
			model.erase(model.begin() + long(victim));
			expected = std::min(victim, model.size() - 1);
		} else {
			expected = (seed >> 12) % model.size();
			request = model[expected];
		}
		DictListing listing = BuildDictListing(request.c_str(), 8, first.c_str());
		if (listing.changed) {
			first = listing.firstShownWord.String();
			ASSERT_EQ(listing.text, rowsFrom(expected)) << "round " << round << " request " << request;
		} else {
			ASSERT_EQ(index, expected) << "round " << round << " request " << request << " changed nothing";
		}
	}
	// Nothing follows the last word: deleted, the list shows the one before.
	std::string last = model.back();
	model.pop_back();
	DictListing listing = BuildDictListing(("-" + last).c_str(), 8, first.c_str());
	EXPECT_EQ(listing.text, rowsFrom(model.size() - 1));
}
