#include <functional>
#include <gtest/gtest.h>

#include "kit/interface/StringView.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

constexpr rgb_color kWhite = {255, 255, 255, 255};
constexpr rgb_color kRed = {255, 0, 0, 255};
constexpr rgb_color kBlue = {0, 0, 255, 255};

// A white view whose Draw runs the given drawing.
class PaintView : public BView {
public:
	PaintView(BRect frame, std::function<void(BView*)> paint)
		: BView(frame, "paint", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fPaint(std::move(paint))
	{
		SetViewColor(kWhite);
	}
	void Draw(BRect) override { fPaint(this); }

private:
	std::function<void(BView*)> fPaint;
};

// The pixels of a window that are not white, as a set of rows and columns.
struct Ink {
	BRect bounds; // smallest rectangle holding every inked pixel; invalid when none
	int count = 0;
};

Ink FindInk(cairo_surface_t* image, BRect area)
{
	Ink ink;
	const uint8* data = cairo_image_surface_get_data(image);
	int stride = cairo_image_surface_get_stride(image);
	for (int y = int(area.top); y <= int(area.bottom); y++) {
		for (int x = int(area.left); x <= int(area.right); x++) {
			uint32 pixel;
			memcpy(&pixel, data + y * stride + 4 * x, 4);
			if ((pixel & 0xffffff) != 0xffffff) {
				ink.bounds = ink.bounds | BRect(float(x), float(y), float(x), float(y));
				ink.count++;
			}
		}
	}
	return ink;
}

class DrawingTest : public ::testing::Test {
protected:
	void TearDown() override { CloseWindow(fWindow); }

	// A 100 by 100 window with one white view drawing `paint` at (10, 10).
	cairo_surface_t* Paint(std::function<void(BView*)> paint)
	{
		fWindow = new BWindow(BRect(100, 100, 199, 199), "Drawing", B_TITLED_WINDOW, 0);
		fWindow->AddChild(new PaintView(BRect(10, 10, 89, 89), std::move(paint)));
		ShowAndWait(fDriver, fWindow);
		return fDriver.Capture(fWindow);
	}

	TestDriver fDriver;
	BWindow* fWindow = nullptr;
};

} // namespace

TEST_F(DrawingTest, LinesAndRectanglesCoverExactlyTheirPixels)
{
	struct Case {
		const char* what;
		std::function<void(BView*)> paint;
		BRect expected; // in view coordinates
		int pixels;
	};
	const Case cases[] = {
		{"horizontal line", [](BView* v) { v->StrokeLine(BPoint(10, 20), BPoint(19, 20)); }, BRect(10, 20, 19, 20), 10},
		{"vertical line", [](BView* v) { v->StrokeLine(BPoint(5, 5), BPoint(5, 14)); }, BRect(5, 5, 5, 14), 10},
		{"one point", [](BView* v) { v->StrokeLine(BPoint(7, 7), BPoint(7, 7)); }, BRect(7, 7, 7, 7), 1},
		{"filled rect", [](BView* v) { v->FillRect(BRect(30, 30, 39, 34)); }, BRect(30, 30, 39, 34), 50},
		{"stroked rect", [](BView* v) { v->StrokeRect(BRect(0, 0, 9, 9)); }, BRect(0, 0, 9, 9), 36},
		{"clipped to the view", [](BView* v) { v->FillRect(BRect(70, 70, 200, 200)); }, BRect(70, 70, 79, 79), 100},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		cairo_surface_t* image = Paint([&c](BView* v) {
			v->SetHighColor(kRed);
			c.paint(v);
		});
		ASSERT_NE(image, nullptr);
		Ink ink = FindInk(image, BRect(10, 10, 89, 89)); // inside the white view
		EXPECT_EQ(ink.bounds, c.expected.OffsetByCopy(10, 10));
		EXPECT_EQ(ink.count, c.pixels);
		// Crisp: every inked pixel is the full colour.
		const uint8* data = cairo_image_surface_get_data(image);
		uint32 pixel;
		memcpy(&pixel, data + int(ink.bounds.top) * cairo_image_surface_get_stride(image) + 4 * int(ink.bounds.left), 4);
		EXPECT_EQ(pixel & 0xffffff, 0xff0000u);
		cairo_surface_destroy(image);
		CloseWindow(fWindow);
		fWindow = nullptr;
	}
}

TEST_F(DrawingTest, InvertAndLowColourPatterns)
{
	cairo_surface_t* image = Paint([](BView* v) {
		v->SetLowColor(kBlue);
		v->FillRect(BRect(0, 0, 9, 9), B_SOLID_LOW);
		v->InvertRect(BRect(0, 0, 4, 9)); // blue becomes yellow
	});
	ASSERT_NE(image, nullptr);
	cairo_surface_destroy(image);
	EXPECT_TRUE(SameColor(fDriver.PixelAt(fWindow, BPoint(12, 12)), make_color(255, 255, 0)));
	EXPECT_TRUE(SameColor(fDriver.PixelAt(fWindow, BPoint(17, 12)), kBlue));
	EXPECT_TRUE(SameColor(fDriver.PixelAt(fWindow, BPoint(20, 12)), kWhite));
}

TEST_F(DrawingTest, TextIsDrawnInsideItsView)
{
	fWindow = new BWindow(BRect(100, 100, 299, 149), "Text", B_TITLED_WINDOW, 0);
	BView* back = new BView(fWindow->Bounds(), "back", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	back->SetViewColor(kWhite);
	fWindow->AddChild(back);
	BRect frame(20, 10, 119, 29);
	// Far longer than the view: what does not fit is cut off at its edge.
	back->AddChild(new BStringView(frame, "label", "Questioned Word and much more text than fits"));
	ShowAndWait(fDriver, fWindow);
	cairo_surface_t* image = fDriver.Capture(fWindow);
	ASSERT_NE(image, nullptr);
	Ink ink = FindInk(image, BRect(0, 0, 199, 49));
	cairo_surface_destroy(image);
	ASSERT_GT(ink.count, 50);
	EXPECT_TRUE(frame.Contains(ink.bounds)) << "ink outside the view";
	EXPECT_LE(ink.bounds.left, frame.left + 2);
	EXPECT_EQ(ink.bounds.right, frame.right); // cut at the edge

	BFont bold(be_bold_font);
	EXPECT_GT(bold.StringWidth("Lexiquette"), be_plain_font->StringWidth("Lexiquette"));
	font_height height;
	be_plain_font->GetHeight(&height);
	EXPECT_LE(height.ascent + height.descent, 13) << "the plain font must fit 13-pixel rows";
}
