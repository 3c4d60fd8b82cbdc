// kit-gallery: shows the interface kit's controls in two windows, on X11
// (DISPLAY) or offscreen (KIT_DISPLAY=offscreen). With --screenshot FILE it
// writes the window as a PNG once drawn (offscreen only) and quits.

#include <cstdio>
#include <cstring>
#include <string>

#include "kit/app/AppDefs.h"
#include "kit/app/Application.h"
#include "kit/interface/display/DisplayBackend.h"
#include "kit/interface/display/OffscreenDisplay.h"
#include "kit/testing/TestDriver.h"
#include "tools/kit-gallery/GalleryWindow.h"
#include "tools/kit-gallery/TextListWindow.h"

namespace {

class GalleryApp : public BApplication {
public:
	GalleryApp(const char* screenshot)
		: BApplication("application/x-vnd.lxq-kit-gallery"), fScreenshot(screenshot != nullptr ? screenshot : "")
	{
	}

	void ReadyToRun() override
	{
		(new TextListWindow())->Show();
		GalleryWindow* window = new GalleryWindow();
		window->Show();
		if (fScreenshot.empty())
			return;
		TestDriver driver;
		status_t status = driver.WritePNG(window, fScreenshot.c_str());
		if (status != B_OK)
			fprintf(stderr, "kit-gallery: cannot write %s: %s\n", fScreenshot.c_str(), strerror_status(status));
		fResult = status == B_OK ? 0 : 1;
		PostMessage(B_QUIT_REQUESTED);
	}

	int Result() const { return fResult; }

private:
	std::string fScreenshot;
	int fResult = 0;
};

} // namespace

int main(int argc, char** argv)
{
	const char* screenshot = nullptr;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
			screenshot = argv[++i];
		} else {
			fprintf(stderr, "usage: kit-gallery [--screenshot FILE.png]\n");
			return 2;
		}
	}
	std::string error;
	if (DisplayBackend::Open(&error) == nullptr) {
		fprintf(stderr, "kit-gallery: %s\n", error.c_str());
		return 1;
	}
	if (screenshot != nullptr && OffscreenDisplay::Instance() == nullptr) {
		fprintf(stderr, "kit-gallery: --screenshot needs KIT_DISPLAY=offscreen\n");
		return 2;
	}
	GalleryApp app(screenshot);
	if (app.InitCheck() != B_OK) {
		fprintf(stderr, "kit-gallery: %s\n", strerror_status(app.InitCheck()));
		return 1;
	}
	app.Run();
	return app.Result();
}
