#include "kit/interface/Screen.h"

#include "kit/interface/display/DisplayBackend.h"

BScreen::BScreen(BWindow*)
{
	DisplayBackend* display = DisplayBackend::Open();
	fValid = display != nullptr;
	fFrame = fValid ? display->ScreenFrame() : BRect(0, 0, 1023, 767);
}
