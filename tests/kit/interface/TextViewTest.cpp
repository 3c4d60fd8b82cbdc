#include <gtest/gtest.h>

#include <string>

#include "kit/app/Clipboard.h"
#include "kit/interface/ScrollBar.h"
#include "kit/interface/ScrollView.h"
#include "kit/interface/TextView.h"
#include "kit/support/Autolock.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

constexpr uint32 kCtrl = B_COMMAND_KEY | B_CONTROL_KEY;

// A window with one editable text view (300 by 100, word wrap on) inside a
// scroll view with a vertical bar, and a second view to take the focus.
class TextViewTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fWindow = new BWindow(BRect(100, 100, 459, 299), "Text", B_TITLED_WINDOW, 0);
		fText = new BTextView(BRect(10, 10, 309, 109), "Text", BRect(4, 4, 295, 95), B_FOLLOW_ALL_SIDES,
			B_WILL_DRAW | B_NAVIGABLE);
		fWindow->AddChild(new BScrollView("Scroll", fText, B_FOLLOW_ALL_SIDES, 0, false, true, B_PLAIN_BORDER));
		fOther = new BTextView(BRect(10, 130, 309, 160), "Other", BRect(2, 2, 297, 28), B_FOLLOW_LEFT | B_FOLLOW_TOP,
			B_WILL_DRAW | B_NAVIGABLE);
		fWindow->AddChild(fOther);
		ShowAndWait(fDriver, fWindow);
		BAutolock lock(fWindow);
		fText->MakeFocus(true);
	}

	void TearDown() override { CloseWindow(fWindow); }

	std::string Text() { return fDriver.ViewText(fText); }

	std::pair<int32, int32> Selection()
	{
		BAutolock lock(fWindow);
		std::pair<int32, int32> selection;
		fText->GetSelection(&selection.first, &selection.second);
		return selection;
	}

	void SetText(const char* text)
	{
		BAutolock lock(fWindow);
		fText->SetText(text);
	}

	// A point of the window at the caret's place before `offset`, halfway
	// down its line.
	BPoint WindowPointAt(int32 offset)
	{
		BAutolock lock(fWindow);
		float height = 0;
		BPoint point = fText->PointAt(offset, &height);
		return fText->ConvertToWindow(point + BPoint(1, height / 2));
	}

	TestDriver fDriver;
	BWindow* fWindow = nullptr;
	BTextView* fText = nullptr;
	BTextView* fOther = nullptr;
};

// A scripting request to a text view and its reply.
struct Request {
	uint32 what;
	const char* property;
	int32 kind; // specifier kind
	int32 index;
	int32 range;
	const char* data; // string data, or null
	int boolData; // -1: none, else the bool "data"
};

BMessage MakeRequest(const Request& r)
{
	BMessage message(r.what);
	BMessage specifier(uint32(r.kind));
	specifier.AddString("property", r.property);
	if (r.kind != B_DIRECT_SPECIFIER)
		specifier.AddInt32("index", r.index);
	if (r.kind == B_RANGE_SPECIFIER || r.kind == B_REVERSE_RANGE_SPECIFIER)
		specifier.AddInt32("range", r.range);
	message.AddSpecifier(&specifier);
	if (r.data != nullptr)
		message.AddString("data", r.data);
	if (r.boolData >= 0)
		message.AddBool("data", r.boolData != 0);
	return message;
}

} // namespace

TEST_F(TextViewTest, TypingAndEditingKeysWorkOnCharacters)
{
	ASSERT_TRUE(fDriver.Type(fWindow, "héllo wörld"));
	EXPECT_EQ(Text(), "héllo wörld");
	EXPECT_EQ(Selection(), std::make_pair(13, 13)) << "offsets count bytes";
	struct Step {
		char key;
		uint32 modifiers;
		const char* typed; // typed instead of the key when not null
		const char* text;
		int32 start;
		int32 finish;
	};
	const Step steps[] = {
		{B_BACKSPACE, 0, nullptr, "héllo wörl", 12, 12},
		{B_LEFT_ARROW, kCtrl, nullptr, "héllo wörl", 7, 7},
		{B_RIGHT_ARROW, B_SHIFT_KEY, nullptr, "héllo wörl", 7, 8},
		{B_RIGHT_ARROW, B_SHIFT_KEY, nullptr, "héllo wörl", 7, 10}, // over the two bytes of ö
		{0, 0, "X", "héllo Xrl", 8, 8},
		{B_HOME, 0, nullptr, "héllo Xrl", 0, 0},
		{B_RIGHT_ARROW, 0, nullptr, "héllo Xrl", 1, 1},
		{B_DELETE, 0, nullptr, "hllo Xrl", 1, 1},
		{B_END, 0, nullptr, "hllo Xrl", 8, 8},
		{B_BACKSPACE, kCtrl, nullptr, "hllo ", 5, 5},
		{B_ENTER, 0, nullptr, "hllo \n", 6, 6},
		{0, 0, "ü", "hllo \nü", 8, 8},
		{B_UP_ARROW, 0, nullptr, "hllo \nü", 1, 1},
		{B_DOWN_ARROW, B_SHIFT_KEY, nullptr, "hllo \nü", 1, 8},
		{'a', kCtrl, nullptr, "hllo \nü", 0, 8},
		{B_LEFT_ARROW, 0, nullptr, "hllo \nü", 0, 0},
		{B_END, kCtrl, nullptr, "hllo \nü", 8, 8},
		{B_TAB, 0, nullptr, "hllo \nü\t", 9, 9},
	};
	for (const Step& step : steps) {
		bool done = step.typed != nullptr ? fDriver.Type(fWindow, step.typed)
										  : fDriver.Key(fWindow, step.key, step.modifiers);
		ASSERT_TRUE(done);
		EXPECT_EQ(Text(), step.text) << "key " << int(step.key);
		EXPECT_EQ(Selection(), std::make_pair(step.start, step.finish)) << "key " << int(step.key);
	}
}

TEST_F(TextViewTest, ReadOnlyViewMovesButDoesNotChange)
{
	SetText("fixed text");
	{
		BAutolock lock(fWindow);
		fText->MakeEditable(false);
		fText->Select(0, 0);
	}
	ASSERT_TRUE(fDriver.Type(fWindow, "zz"));
	ASSERT_TRUE(fDriver.Key(fWindow, B_BACKSPACE));
	ASSERT_TRUE(fDriver.Key(fWindow, B_RIGHT_ARROW, B_SHIFT_KEY));
	EXPECT_EQ(Text(), "fixed text");
	EXPECT_EQ(Selection(), std::make_pair(0, 1));
	// Not selectable either: Tab leaves the view.
	{
		BAutolock lock(fWindow);
		fText->MakeSelectable(false);
	}
	ASSERT_TRUE(fDriver.Key(fWindow, B_TAB));
	EXPECT_TRUE(fDriver.HasFocus(fOther));
	EXPECT_EQ(Text(), "fixed text");
}

TEST_F(TextViewTest, MouseSelectsCharactersWordsAndLines)
{
	SetText("one twö three\nsecond line");
	ASSERT_TRUE(fDriver.Click(fWindow, WindowPointAt(5)));
	EXPECT_EQ(Selection(), std::make_pair(5, 5));
	ASSERT_TRUE(fDriver.Click(fWindow, WindowPointAt(5), 2));
	EXPECT_EQ(Selection(), std::make_pair(4, 8)) << "the word twö, four bytes";
	ASSERT_TRUE(fDriver.Click(fWindow, WindowPointAt(16), 3));
	EXPECT_EQ(Selection(), std::make_pair(15, 26)) << "the second line";
	// A drag from inside "one" to inside "three".
	ASSERT_TRUE(fDriver.Press(fWindow, WindowPointAt(1)));
	ASSERT_TRUE(fDriver.MoveTo(fWindow, WindowPointAt(11)));
	ASSERT_TRUE(fDriver.Release(fWindow, WindowPointAt(11)));
	EXPECT_EQ(Selection(), std::make_pair(1, 11));
	// Below the last line is the end of the text.
	BRect frame = fDriver.WindowFrameOf(fText);
	ASSERT_TRUE(fDriver.Click(fWindow, BPoint(frame.left + 40, frame.bottom - 3)));
	EXPECT_EQ(Selection(), std::make_pair(26, 26));
}

TEST_F(TextViewTest, WrappedLinesAndOffsetsAgree)
{
	std::string text;
	for (int i = 0; i < 40; i++)
		text += "wörd" + std::to_string(i) + " ";
	text += "\n\nend";
	SetText(text.c_str());
	BAutolock lock(fWindow);
	ASSERT_GT(fText->CountLines(), 5);
	EXPECT_EQ(fText->LineHeight(), 13);
	for (int32 line = 0; line < fText->CountLines(); line++) {
		int32 start = fText->OffsetAt(line);
		EXPECT_EQ(fText->LineAt(start), line);
		BPoint point = fText->PointAt(start);
		EXPECT_EQ(point.y, 4 + 13 * line);
		EXPECT_EQ(fText->OffsetAt(point + BPoint(0, 1)), start) << "line " << line;
		if (line > 0 && start < int32(text.size()) - 5) {
			EXPECT_NE(text[size_t(start)], ' ') << "lines break after spaces";
		}
	}
	// Every line fits in the text rectangle.
	for (int32 line = 0; line + 1 < fText->CountLines(); line++) {
		float right = fText->PointAt(fText->OffsetAt(line + 1) - 1).x;
		EXPECT_LE(right, 4 + 291) << "line " << line;
	}
	// Editing in the middle re-wraps: the result is what a fresh layout gives.
	fText->Insert(20, "a much longer piece of inserted text ", 37);
	std::vector<int32> edited;
	for (int32 line = 0; line < fText->CountLines(); line++)
		edited.push_back(fText->OffsetAt(line));
	std::string now = fText->Text();
	fText->SetText(now.c_str());
	for (int32 line = 0; line < fText->CountLines(); line++)
		EXPECT_EQ(fText->OffsetAt(line), edited[size_t(line)]) << "line " << line;
	EXPECT_EQ(size_t(fText->CountLines()), edited.size());
}

TEST_F(TextViewTest, CaretStaysInViewAndTheBarFollows)
{
	std::string text;
	for (int i = 0; i < 30; i++)
		text += "line " + std::to_string(i) + "\n";
	SetText(text.c_str());
	{
		BAutolock lock(fWindow);
		fText->Select(0, 0);
	}
	ASSERT_TRUE(fDriver.Key(fWindow, B_END, kCtrl));
	BAutolock lock(fWindow);
	BRect bounds = fText->Bounds();
	BPoint caret = fText->PointAt(fText->TextLength());
	EXPECT_TRUE(bounds.Contains(caret)) << "the caret is scrolled into view";
	EXPECT_GT(bounds.top, 0);
	BScrollBar* bar = fText->ScrollBar(B_VERTICAL);
	EXPECT_EQ(bar->Value(), bounds.top);
	float max = 0;
	bar->GetRange(nullptr, &max);
	EXPECT_EQ(max, 4 + 31 * 13 + 4 - 100);
	fText->ScrollToOffset(0);
	EXPECT_EQ(fText->Bounds().top, 0);
	EXPECT_EQ(bar->Value(), 0);
}

TEST_F(TextViewTest, HighlightShowsWithoutTheFocusAndTheSelectionOnlyWithIt)
{
	SetText("highlighted words");
	BPoint inside = WindowPointAt(3);
	BPoint selected = WindowPointAt(14);
	{
		BAutolock lock(fWindow);
		fText->SetHighlight(0, 11);
		fText->Select(12, 17);
		fOther->MakeFocus(true);
	}
	rgb_color white = make_color(255, 255, 255);
	// The highlight's colour shows between the letters; look along the line.
	auto colouredAt = [&](BPoint where) {
		for (int dx = 0; dx < 6; dx++) {
			rgb_color pixel = fDriver.PixelAt(fWindow, where + BPoint(dx, 0));
			if (!SameColor(pixel, white) && pixel.red > 150 && pixel.blue < 200 && pixel.red != pixel.blue)
				return true;
		}
		return false;
	};
	auto whiteAround = [&](BPoint where) {
		int white_ = 0;
		for (int dx = 0; dx < 6; dx++)
			white_ += SameColor(fDriver.PixelAt(fWindow, where + BPoint(dx, -5)), white) ? 1 : 0;
		return white_ == 6;
	};
	EXPECT_TRUE(colouredAt(inside));
	EXPECT_TRUE(whiteAround(selected)) << "no selection without the focus";
	{
		BAutolock lock(fWindow);
		fText->MakeFocus(true);
		fText->SetHighlight(0, 0);
	}
	EXPECT_FALSE(colouredAt(inside));
	EXPECT_FALSE(whiteAround(selected)) << "the selection shows with the focus";
}

TEST_F(TextViewTest, ScriptingReadsAndChangesTheTextByBytes)
{
	// 40 bytes; a 5-byte word at offset 10 becomes a 7-byte one, by positions
	// counted from the end, as a checker on the other side sends them.
	SetText("0123456789wordsABCDEFGHIJKLMNOPQRSTUVWXY");
	ASSERT_EQ(Text().size(), 40u);
	struct Case {
		Request request;
		status_t error;
		const char* result; // string result, or null
		int32 size; // int32 result, or -1
		const char* textAfter;
	};
	const Case cases[] = {
		{{B_GET_PROPERTY, "Size", B_DIRECT_SPECIFIER, 0, 0, nullptr, -1}, B_OK, nullptr, 40, nullptr},
		{{B_GET_PROPERTY, "Text", B_RANGE_SPECIFIER, 0, 40, nullptr, -1}, B_OK,
			"0123456789wordsABCDEFGHIJKLMNOPQRSTUVWXY", -1, nullptr},
		{{B_GET_PROPERTY, "Text", B_REVERSE_RANGE_SPECIFIER, 30, 5, nullptr, -1}, B_OK, "words", -1, nullptr},
		{{B_SET_PROPERTY, "Text", B_REVERSE_RANGE_SPECIFIER, 30, 5, nullptr, -1}, B_OK, nullptr, -1,
			"0123456789ABCDEFGHIJKLMNOPQRSTUVWXY"},
		{{B_SET_PROPERTY, "Text", B_REVERSE_RANGE_SPECIFIER, 25, 7, "phrases", -1}, B_OK, nullptr, -1,
			"0123456789phrasesABCDEFGHIJKLMNOPQRSTUVWXY"},
		{{B_GET_PROPERTY, "Size", B_DIRECT_SPECIFIER, 0, 0, nullptr, -1}, B_OK, nullptr, 42, nullptr},
		// At the very end, and out of range.
		{{B_SET_PROPERTY, "Text", B_REVERSE_RANGE_SPECIFIER, 0, 1, "!", -1}, B_OK, nullptr, -1,
			"0123456789phrasesABCDEFGHIJKLMNOPQRSTUVWXY!"},
		{{B_GET_PROPERTY, "Text", B_REVERSE_RANGE_SPECIFIER, 44, 1, nullptr, -1}, B_BAD_INDEX, nullptr, -1, nullptr},
		{{B_GET_PROPERTY, "Text", B_RANGE_SPECIFIER, 40, 5, nullptr, -1}, B_BAD_INDEX, nullptr, -1, nullptr},
		{{B_SET_PROPERTY, "Text", B_RANGE_SPECIFIER, -1, 2, nullptr, -1}, B_BAD_INDEX, nullptr, -1,
			"0123456789phrasesABCDEFGHIJKLMNOPQRSTUVWXY!"},
	};
	BMessenger target(fText);
	for (const Case& c : cases) {
		BMessage request = MakeRequest(c.request);
		BMessage reply;
		ASSERT_EQ(target.SendMessage(&request, &reply, 2000000, 2000000), B_OK);
		int32 error = -1;
		EXPECT_EQ(reply.FindInt32("error", &error), B_OK);
		EXPECT_EQ(error, c.error) << c.request.property << " " << c.request.index;
		if (c.result != nullptr) {
			const char* result = nullptr;
			ASSERT_EQ(reply.FindString("result", &result), B_OK);
			EXPECT_STREQ(result, c.result);
		}
		if (c.size >= 0) {
			int32 size = -1;
			EXPECT_EQ(reply.FindInt32("result", &size), B_OK);
			EXPECT_EQ(size, c.size);
		}
		if (c.textAfter != nullptr) {
			EXPECT_EQ(Text(), c.textAfter);
		}
	}
}

TEST_F(TextViewTest, ScriptingHighlightsARangeCountedFromTheEnd)
{
	SetText("Ünïcode words"); // Ü and ï are two bytes each: 15 bytes
	BMessenger target(fText);
	struct Case {
		Request request;
		status_t error;
		int32 start;
		int32 finish;
	};
	const Case cases[] = {
		{{B_SET_PROPERTY, "BackgroundHilite", B_REVERSE_RANGE_SPECIFIER, 15, 9, nullptr, 1}, B_OK, 0, 9},
		{{B_SET_PROPERTY, "BackgroundHilite", B_REVERSE_RANGE_SPECIFIER, 0, 0, nullptr, 0}, B_OK, 0, 0},
		{{B_SET_PROPERTY, "BackgroundHilite", B_REVERSE_RANGE_SPECIFIER, 5, 5, nullptr, 1}, B_OK, 10, 15},
		{{B_SET_PROPERTY, "BackgroundHilite", B_REVERSE_RANGE_SPECIFIER, 5, 6, nullptr, 1}, B_BAD_INDEX, 10, 15},
		{{B_SET_PROPERTY, "BackgroundHilite", B_REVERSE_RANGE_SPECIFIER, 5, 5, nullptr, -1}, B_BAD_VALUE, 10, 15},
	};
	for (const Case& c : cases) {
		BMessage request = MakeRequest(c.request);
		BMessage reply;
		ASSERT_EQ(target.SendMessage(&request, &reply, 2000000, 2000000), B_OK);
		int32 error = -1;
		reply.FindInt32("error", &error);
		EXPECT_EQ(error, c.error);
		BAutolock lock(fWindow);
		int32 start = -1;
		int32 finish = -1;
		fText->GetHighlight(&start, &finish);
		EXPECT_EQ(std::make_pair(start, finish), std::make_pair(c.start, c.finish));
	}
	// Other properties are not the text view's.
	BMessage request = MakeRequest({B_GET_PROPERTY, "Frame", B_DIRECT_SPECIFIER, 0, 0, nullptr, -1});
	BMessage reply;
	ASSERT_EQ(target.SendMessage(&request, &reply, 2000000, 2000000), B_OK);
	EXPECT_EQ(reply.what, B_MESSAGE_NOT_UNDERSTOOD);
}

namespace {

std::string ClipboardText()
{
	BClipboard clipboard("system");
	if (!clipboard.Lock())
		return "(not locked)";
	const void* data = nullptr;
	ssize_t length = 0;
	std::string text;
	if (clipboard.Data()->FindData("text/plain", B_MIME_TYPE, &data, &length) == B_OK)
		text.assign(static_cast<const char*>(data), size_t(length));
	clipboard.Unlock();
	return text;
}

void SetClipboardText(const std::string& text)
{
	BClipboard clipboard("system");
	ASSERT_TRUE(clipboard.Lock());
	clipboard.Clear();
	clipboard.Data()->AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size()), false);
	clipboard.Commit();
	clipboard.Unlock();
}

} // namespace

TEST_F(TextViewTest, CutCopyAndPasteGoThroughTheSystemClipboard)
{
	SetText("grüße aus köln");
	ASSERT_TRUE(fDriver.Click(fWindow, WindowPointAt(2), 2)); // "grüße", seven bytes
	ASSERT_EQ(Selection(), std::make_pair(0, 7));
	ASSERT_TRUE(fDriver.Key(fWindow, 'c', kCtrl));
	EXPECT_EQ(ClipboardText(), "grüße");
	EXPECT_EQ(Text(), "grüße aus köln");

	ASSERT_TRUE(fDriver.Click(fWindow, WindowPointAt(13), 2)); // "köln"
	ASSERT_TRUE(fDriver.Key(fWindow, 'x', kCtrl));
	EXPECT_EQ(ClipboardText(), "köln");
	EXPECT_EQ(Text(), "grüße aus ");

	SetClipboardText("Zürich");
	ASSERT_TRUE(fDriver.Key(fWindow, 'v', kCtrl));
	EXPECT_EQ(Text(), "grüße aus Zürich");
	EXPECT_EQ(Selection(), std::make_pair(19, 19));

	// The editing messages do the same as the keys; a selection is replaced.
	{
		BAutolock lock(fWindow);
		fText->Select(0, 7);
	}
	SetClipboardText("Hallo");
	BMessenger(fText).SendMessage(B_PASTE);
	ASSERT_TRUE(fDriver.Sync(fWindow));
	EXPECT_EQ(Text(), "Hallo aus Zürich");
	BMessenger(fText).SendMessage(B_SELECT_ALL);
	BMessenger(fText).SendMessage(B_COPY);
	ASSERT_TRUE(fDriver.Sync(fWindow));
	EXPECT_EQ(ClipboardText(), "Hallo aus Zürich");

	// A read-only view copies but neither cuts nor pastes.
	{
		BAutolock lock(fWindow);
		fText->MakeEditable(false);
		fText->Select(0, 5);
	}
	ASSERT_TRUE(fDriver.Key(fWindow, 'x', kCtrl));
	ASSERT_TRUE(fDriver.Key(fWindow, 'v', kCtrl));
	EXPECT_EQ(Text(), "Hallo aus Zürich");
	ASSERT_TRUE(fDriver.Key(fWindow, 'c', kCtrl));
	EXPECT_EQ(ClipboardText(), "Hallo");
}
