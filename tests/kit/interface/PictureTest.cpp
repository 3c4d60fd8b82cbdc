#include <gtest/gtest.h>

#include "kit/interface/Picture.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

constexpr rgb_color kGreen = {0, 160, 0, 255};

BPicture* RecordLogo()
{
	BView recorder(BRect(0, 0, 49, 49), "recorder", 0, B_WILL_DRAW);
	recorder.BeginPicture(new BPicture());
	recorder.SetHighColor(kGreen);
	recorder.FillRect(BRect(0, 0, 9, 9));
	recorder.SetHighColor(make_color(0, 0, 200));
	recorder.StrokeLine(BPoint(0, 20), BPoint(19, 20));
	recorder.DrawString("Lx", BPoint(0, 40));
	return recorder.EndPicture();
}

// Draws a picture at (10, 10) of its view.
class PictureView : public BView {
public:
	PictureView(BRect frame, const BPicture* picture) : BView(frame, "pic", 0, B_WILL_DRAW), fPicture(picture)
	{
		SetViewColor(255, 255, 255);
	}
	void Draw(BRect) override
	{
		SetHighColor(make_color(255, 0, 0));
		DrawPicture(fPicture, BPoint(10, 10));
		// The picture's colours do not leak into the view.
		StrokeLine(BPoint(0, 79), BPoint(0, 79));
	}

private:
	const BPicture* fPicture;
};

} // namespace

TEST(PictureTest, ArchivedPictureDrawsWhatWasRecorded)
{
	std::unique_ptr<BPicture> recorded(RecordLogo());
	ASSERT_EQ(recorded->CountOps(), 3);
	BMessage archive;
	ASSERT_EQ(recorded->Archive(&archive), B_OK);
	std::string flat;
	ASSERT_EQ(archive.Flatten(&flat), B_OK);
	BMessage restored;
	ASSERT_EQ(restored.Unflatten(flat.data(), flat.size()), B_OK);
	std::unique_ptr<BPicture> picture(BPicture::Instantiate(&restored));
	ASSERT_NE(picture, nullptr);
	EXPECT_EQ(picture->CountOps(), 3);

	TestDriver driver;
	BWindow* window = new BWindow(BRect(100, 100, 179, 179), "Picture", B_TITLED_WINDOW, 0);
	window->AddChild(new PictureView(window->Bounds(), picture.get()));
	ShowAndWait(driver, window);
	EXPECT_TRUE(SameColor(driver.PixelAt(window, BPoint(10, 10)), kGreen));
	EXPECT_TRUE(SameColor(driver.PixelAt(window, BPoint(19, 19)), kGreen));
	EXPECT_TRUE(SameColor(driver.PixelAt(window, BPoint(20, 20)), make_color(255, 255, 255)));
	EXPECT_TRUE(SameColor(driver.PixelAt(window, BPoint(29, 30)), make_color(0, 0, 200)));
	EXPECT_TRUE(SameColor(driver.PixelAt(window, BPoint(0, 79)), make_color(255, 0, 0)));
	CloseWindow(window);
}

TEST(PictureTest, DamagedArchivesAreRefused)
{
	std::unique_ptr<BPicture> recorded(RecordLogo());
	BMessage archive;
	ASSERT_EQ(recorded->Archive(&archive), B_OK);
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(archive.FindData("_data", B_RAW_TYPE, &data, &size), B_OK);
	std::string bytes(static_cast<const char*>(data), size_t(size));

	struct Case {
		const char* what;
		std::string data;
	};
	std::string badOp = bytes;
	badOp[0] = char(0x7f);
	std::string hugeLength = bytes.substr(0, bytes.size() - 2); // the string's bytes cut short
	const Case cases[] = {
		{"cut in the middle of a record", bytes.substr(0, 7)},
		{"unknown op", badOp},
		{"string longer than the data", hugeLength},
	};
	for (const Case& c : cases) {
		BMessage damaged;
		damaged.AddString("class", "BPicture");
		damaged.AddData("_data", B_RAW_TYPE, c.data.data(), ssize_t(c.data.size()), false);
		EXPECT_EQ(BPicture::Instantiate(&damaged), nullptr) << c.what;
	}
	BMessage notPicture;
	notPicture.AddString("class", "BBitmap");
	EXPECT_EQ(BPicture::Instantiate(&notPicture), nullptr);
	BPicture empty;
	BMessage emptyArchive;
	ASSERT_EQ(empty.Archive(&emptyArchive), B_OK);
	std::unique_ptr<BPicture> restored(BPicture::Instantiate(&emptyArchive));
	ASSERT_NE(restored, nullptr);
	EXPECT_TRUE(restored->IsEmpty());
}
