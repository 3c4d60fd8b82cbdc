// The About window on the offscreen display: the start-up splash counts
// itself down and closes, the window opened otherwise stays until "OK", its
// views, taking the activation back; and the logo, the program's picture 0,
// rebuilt from the resource the build stores in the executable (this test
// program carries the same resources).

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AboutDialog.h"
#include "app/LexiquetteApp.h"
#include "app/Logo.h"
#include "app/MessageCodes.h"
#include "app/PelloryApplication.h"
#include "app/PictureView.h"
#include "dialog/BackgroundView.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/app/MessageFilter.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/interface/Font.h"
#include "kit/interface/Picture.h"
#include "kit/interface/Screen.h"
#include "kit/interface/Window.h"
#include "kit/interface/WindowRegistry.h"
#include "kit/interface/display/OffscreenDisplay.h"
#include "kit/testing/TestDriver.h"
#include "tests/kit/interface/InterfaceTestSupport.h"
#include "tests/support/ProgramFixture.h"

namespace {

constexpr auto kBound = std::chrono::seconds(10);

// What a watched window did: the splash ticks it handled (their first
// "timeleft", the last one, how many) and whether it was asked to quit.
struct Watched {
	int32 firstLeft = -1;
	int32 lastLeft = -1;
	int ticks = 0;
	bool quitRequested = false;
};

// Attached to a window as a common filter: records what the window handles
// and tells when the window is deleted (the window deletes its filters).
class WindowWatch : public BMessageFilter {
public:
	explicit WindowWatch(std::promise<Watched>* gone) : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE), fGone(gone) {}
	~WindowWatch() override { fGone->set_value(fWatched); }

	filter_result Filter(BMessage* message, BHandler**) override
	{
		if (message->what == MSG_SPLASH_TICK) {
			int32 left = -1;
			message->FindInt32("timeleft", &left);
			if (fWatched.ticks++ == 0)
				fWatched.firstLeft = left;
			fWatched.lastLeft = left;
		} else if (message->what == B_QUIT_REQUESTED) {
			fWatched.quitRequested = true;
		}
		return B_DISPATCH_MESSAGE;
	}

private:
	std::promise<Watched>* fGone;
	Watched fWatched;
};

// Draws the logo itself, as the build recorded it.
class DrawnLogo : public BView {
public:
	explicit DrawnLogo(BRect frame) : BView(frame, "Drawn", 0, B_WILL_DRAW) { SetViewColor(220, 220, 220); }
	void Draw(BRect) override { DrawLogo(this, BRect(0, 0, kLogoPictureSize - 1, kLogoPictureSize - 1)); }
};

class AboutWindowTest : public ProgramFixture {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(TestDriver::IsOffscreen());
		ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
	}

	TestDriver driver;
};

// The modal window that takes the input now, by its title on the display
// ("" for none). Read without locking the window: a splash counting down
// holds its lock nearly all the time.
std::string ModalTitle()
{
	int32 id = 0;
	if (WindowRegistry::InputModal(&id) == nullptr || !OffscreenDisplay::Instance()->IsShown(id))
		return "";
	return OffscreenDisplay::Instance()->Title(id);
}

TEST_F(AboutWindowTest, StartUpShowsTheSplashWhichGoesWithTheApplication)
{
	environment.Set("LEXIQUETTE_NO_SPLASH", "");
	MakeApp();
	EXPECT_EQ(ModalTitle(), "About Lexiquette");
	// Deleting the application closes the splash and waits until it is gone.
	delete app;
	app = nullptr;
	EXPECT_EQ(ModalTitle(), "");
}

TEST_F(AboutWindowTest, SplashCountsItselfDownAndCloses)
{
	auto* splash = new AboutDialog(true);
	std::promise<Watched> gone;
	std::future<Watched> closed = gone.get_future();
	splash->AddCommonFilter(new WindowWatch(&gone));
	splash->Show();
	ASSERT_EQ(closed.wait_for(kBound), std::future_status::ready) << "the splash did not close by itself";
	// 1 s in 10 ms ticks, each 10 ms less than the one before, then the quit.
	const Watched watched = closed.get();
	EXPECT_EQ(watched.firstLeft, 1000000);
	EXPECT_EQ(watched.lastLeft, 0);
	EXPECT_EQ(watched.ticks, 101);
	EXPECT_TRUE(watched.quitRequested);
}

TEST_F(AboutWindowTest, NoSplashWhenTheEnvironmentSaysSo)
{
	MakeApp();
	EXPECT_EQ(ModalTitle(), "");
}

TEST_F(AboutWindowTest, WindowOpenedOtherwiseHasItsViewsNoCountdownAndStaysUntilOK)
{
	MakeApp();
	// Until it is shown the window is locked by the thread that made it.
	auto* about = new AboutDialog(false);
	EXPECT_TRUE(about->IsModal());
	EXPECT_NE(about->Flags() & B_NOT_RESIZABLE, 0u);
	EXPECT_EQ(about->Bounds(), BRect(0, 0, 400, 215));
	// Placed as the program's windows are: centred, a third of the way down.
	const BRect screen = BScreen(about).Frame();
	EXPECT_FLOAT_EQ(about->Frame().left, std::round(screen.Width() / 2 - 200));

	BView* background = about->FindView("DialogView");
	ASSERT_NE(dynamic_cast<BackgroundView*>(background), nullptr);
	EXPECT_EQ(background->Frame(), about->Bounds());
	struct Child {
		const char* name;
		BRect frame;
		const char* text; // null: not a text
	};
	const Child children[] = {
		{"Logo", BRect(20, 30, 93, 103), nullptr},
		{"a", BRect(110, 30, 390, 54), "Lexiquette"},
		{"b", BRect(110, 56, 390, 70), "Copyright \xC2\xA9 2027 Pellory Software"},
		{"c", BRect(110, 72, 390, 86), "https://lexiquette.github.io/"},
		{"e", BRect(110, 104, 390, 118), "Version 1.0.1"},
		{"OKButton", BRect(300, 170, 340, 190), "OK"},
	};
	ASSERT_EQ(background->CountChildren(), int32(std::size(children)));
	for (int32 i = 0; i < background->CountChildren(); i++) {
		BView* view = background->ChildAt(i);
		const Child& expected = children[i];
		EXPECT_STREQ(view->Name(), expected.name);
		EXPECT_EQ(view->Frame(), expected.frame) << expected.name;
		if (expected.text != nullptr) {
			EXPECT_EQ(driver.ViewText(view), expected.text) << expected.name;
		}
	}
	EXPECT_NE(dynamic_cast<PictureView*>(background->ChildAt(0)), nullptr);
	BFont title;
	background->ChildAt(1)->GetFont(&title);
	EXPECT_EQ(title.Size(), 18);
	EXPECT_EQ(title.Face(), be_bold_font->Face());
	auto* ok = dynamic_cast<BButton*>(background->FindView("OKButton"));
	ASSERT_NE(ok, nullptr);
	EXPECT_TRUE(ok->IsDefault());
	EXPECT_EQ(ok->Message()->what, uint32(B_QUIT_REQUESTED));

	std::promise<Watched> gone;
	std::future<Watched> closed = gone.get_future();
	about->AddCommonFilter(new WindowWatch(&gone));
	about->Show();

	// No countdown: after everything it was sent has been handled it is
	// still open, and it never had a tick.
	ASSERT_TRUE(driver.Sync(about));
	ASSERT_EQ(closed.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the window closed by itself";
	EXPECT_TRUE(driver.IsShown(about));
	// Enter presses the default button.
	ASSERT_TRUE(driver.Key(about, B_ENTER, 0, TestDriver::kDoNotWait));
	ASSERT_EQ(closed.wait_for(kBound), std::future_status::ready) << "OK did not close the window";
	EXPECT_EQ(closed.get().ticks, 0);
}

TEST_F(AboutWindowTest, TakesTheActivationBackFromAnotherWindow)
{
	auto* about = new AboutDialog(false);
	ShowAndWait(driver, about);
	auto* other = new BWindow(BRect(50, 50, 150, 150), "Other", B_TITLED_WINDOW, 0);
	other->Show();
	// The other window's activation reaches the About window, which takes
	// it back; the second sync covers what the display posted meanwhile.
	ASSERT_TRUE(driver.Sync(about));
	ASSERT_TRUE(driver.Sync(other));
	ASSERT_TRUE(driver.Sync(about));
	{
		BAutolock lock(about);
		EXPECT_TRUE(about->IsActive());
	}
	{
		BAutolock lock(other);
		EXPECT_FALSE(other->IsActive());
	}
	CloseWindow(other);
	CloseWindow(about);
}

TEST_F(AboutWindowTest, LogoPictureDrawsTheLogoAndDamagedArchivesGiveNone)
{
	PelloryApplication pictures("application/x-vnd.Lexiquette-AboutTest");
	BPicture* logo = pictures.LoadPicture(0);
	ASSERT_NE(logo, nullptr) << "the logo resource is missing or refused";
	EXPECT_EQ(pictures.LoadPicture(1), nullptr);

	// The picture's playback beside the drawing itself, both on grey.
	BWindow* window = new BWindow(BRect(100, 100, 299, 179), "Logos", B_TITLED_WINDOW, 0);
	auto* background = new BackgroundView(window->Bounds(), "Grey", 0, 0);
	window->AddChild(background);
	background->AddChild(new PictureView(logo, BRect(0, 0, 100, 79), "Logo", 2, 0));
	background->AddChild(new DrawnLogo(BRect(110, 0, 110 + kLogoPictureSize - 1, kLogoPictureSize - 1)));
	ShowAndWait(driver, window);
	cairo_surface_t* shot = driver.Capture(window);
	ASSERT_NE(shot, nullptr);
	const unsigned char* data = cairo_image_surface_get_data(shot);
	const int stride = cairo_image_surface_get_stride(shot);
	int differences = 0;
	int blue = 0;
	for (int y = 0; y < kLogoPictureSize; y++) {
		const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
		for (int x = 0; x < kLogoPictureSize; x++) {
			differences += (row[x] & 0xffffff) != (row[x + 110] & 0xffffff) ? 1 : 0;
			blue += (row[x] & 0xffffff) == 0x2f6db5 ? 1 : 0;
		}
	}
	cairo_surface_destroy(shot);
	EXPECT_EQ(differences, 0);
	EXPECT_GT(blue, kLogoPictureSize * kLogoPictureSize / 4) << "the picture drew next to nothing";
	// The picture view takes its parent's grey, also around the picture.
	EXPECT_TRUE(SameColor(driver.PixelAt(window, BPoint(0, 0)), make_color(220, 220, 220)));
	EXPECT_TRUE(SameColor(driver.PixelAt(window, BPoint(95, 75)), make_color(220, 220, 220)));
	CloseWindow(window);

	BMessage archive;
	std::unique_ptr<BPicture> recorded(RecordLogoPicture(kLogoPictureSize));
	ASSERT_EQ(recorded->Archive(&archive), B_OK);
	std::string flat;
	ASSERT_EQ(archive.Flatten(&flat), B_OK);
	std::unique_ptr<BPicture> rebuilt(PelloryApplication::PictureFromArchive(flat.data(), flat.size()));
	ASSERT_NE(rebuilt, nullptr);
	EXPECT_EQ(rebuilt->CountOps(), recorded->CountOps());

	BMessage other(FourCC("Othr"));
	other.AddString("class", "BBitmap");
	std::string otherFlat;
	ASSERT_EQ(other.Flatten(&otherFlat), B_OK);
	const std::pair<const char*, std::string> damaged[] = {
		{"empty", ""},
		{"cut short", flat.substr(0, flat.size() / 2)},
		{"not a message", std::string(64, 'x')},
		{"an archive of another class", otherFlat},
	};
	for (const auto& [what, bytes] : damaged)
		EXPECT_EQ(PelloryApplication::PictureFromArchive(bytes.data(), bytes.size()), nullptr) << what;
	EXPECT_EQ(PelloryApplication::PictureFromArchive(nullptr, 10), nullptr);
}

} // namespace
