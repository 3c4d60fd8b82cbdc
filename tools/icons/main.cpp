// lxq-icons: renders the program's icon from its logo on the offscreen
// display: PNG files of each size into OUTDIR/SIZExSIZE/lexiquette.png and
// the scalable OUTDIR/scalable/lexiquette.svg.
//
// The display's windows have no alpha, so each size is drawn twice, on
// black and on white; a pixel's coverage is what the two differ by, and
// its colour is the black drawing divided by that coverage.

#include <cairo.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "app/Logo.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/storage/SafeFileWriter.h"
#include "kit/testing/TestDriver.h"

namespace {

class LogoView : public BView {
public:
	explicit LogoView(BRect frame)
		: BView(frame, "logo", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
	}

	void Draw(BRect) override { DrawLogo(this, Bounds()); }
};

// The window's pixels with the view's background `color`; null on failure.
cairo_surface_t* Render(const TestDriver& driver, BWindow* window, LogoView* view, uint8 color)
{
	if (!window->Lock())
		return nullptr;
	view->SetViewColor(color, color, color);
	view->Invalidate();
	window->Unlock();
	return driver.Capture(window);
}

bool WriteIcon(const TestDriver& driver, int size, const std::string& path)
{
	BWindow* window = new BWindow(BRect(0, 0, size - 1, size - 1), "Icon", B_BORDERED_WINDOW, 0);
	LogoView* view = new LogoView(window->Bounds());
	window->AddChild(view);
	window->Show();
	cairo_surface_t* black = Render(driver, window, view, 0);
	cairo_surface_t* white = Render(driver, window, view, 255);
	if (window->Lock())
		window->Quit();
	if (black == nullptr || white == nullptr)
		return false;

	cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
	cairo_surface_flush(icon);
	uint8* out = cairo_image_surface_get_data(icon);
	const uint8* onBlack = cairo_image_surface_get_data(black);
	const uint8* onWhite = cairo_image_surface_get_data(white);
	const int stride = cairo_image_surface_get_stride(icon);
	const int inStride = cairo_image_surface_get_stride(black);
	for (int y = 0; y < size; y++) {
		for (int x = 0; x < size; x++) {
			const uint8* b = onBlack + y * inStride + 4 * x;
			const uint8* w = onWhite + y * inStride + 4 * x;
			uint8* o = out + y * stride + 4 * x;
			// Coverage from the green channel's difference (the same in
			// every channel up to rounding); premultiplied colour is the
			// drawing on black.
			int alpha = 255 - (int(w[1]) - int(b[1]));
			alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
			for (int c = 0; c < 3; c++)
				o[c] = uint8(b[c] > alpha ? alpha : b[c]);
			o[3] = uint8(alpha);
		}
	}
	cairo_surface_mark_dirty(icon);
	cairo_status_t status = cairo_surface_write_to_png(icon, path.c_str());
	cairo_surface_destroy(icon);
	cairo_surface_destroy(black);
	cairo_surface_destroy(white);
	return status == CAIRO_STATUS_SUCCESS;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: lxq-icons OUTDIR\n");
		return 2;
	}
	setenv("KIT_DISPLAY", "offscreen", 1);
	const std::string folder = argv[1];
	mkdir(folder.c_str(), 0755);
	TestDriver driver;
	for (int size : {16, 32, 48, 64, 128, 256}) {
		const std::string sizeFolder = folder + "/" + std::to_string(size) + "x" + std::to_string(size);
		mkdir(sizeFolder.c_str(), 0755);
		if (!WriteIcon(driver, size, sizeFolder + "/lexiquette.png")) {
			fprintf(stderr, "lxq-icons: the %d-pixel icon could not be made\n", size);
			return 1;
		}
	}
	const std::string scalable = folder + "/scalable";
	mkdir(scalable.c_str(), 0755);
	const std::string svg = LogoSvg(256);
	const std::string svgPath = scalable + "/lexiquette.svg";
	if (ReplaceFileContents(svgPath.c_str(), svg.data(), svg.size()) != B_OK) {
		fprintf(stderr, "lxq-icons: %s cannot be written\n", svgPath.c_str());
		return 1;
	}
	return 0;
}
