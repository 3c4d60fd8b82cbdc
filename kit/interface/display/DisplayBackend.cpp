#include "kit/interface/display/DisplayBackend.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kit/interface/display/OffscreenDisplay.h"
#include "kit/interface/display/X11Display.h"

namespace {

std::once_flag sOpenOnce;
DisplayBackend* sDisplay = nullptr; // lives as long as the process
std::string sOpenError;

void OpenOnce()
{
	const char* kind = getenv("KIT_DISPLAY");
	if (kind != nullptr && strcmp(kind, "offscreen") == 0) {
		sDisplay = new OffscreenDisplay();
		return;
	}
	const char* display = getenv("DISPLAY");
	if (display == nullptr || display[0] == '\0') {
		sOpenError = "Cannot open the display: DISPLAY is not set (KIT_DISPLAY=offscreen draws without one)";
		return;
	}
	sDisplay = X11Display::Connect(&sOpenError);
}

} // namespace

DisplayBackend* DisplayBackend::Open(std::string* error)
{
	std::call_once(sOpenOnce, OpenOnce);
	if (sDisplay == nullptr && error != nullptr)
		*error = sOpenError;
	return sDisplay;
}
