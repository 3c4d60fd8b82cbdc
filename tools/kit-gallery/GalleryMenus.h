#pragma once

// The gallery's menus: a menu bar ("File", "Options" with a marked item and
// a "Size" submenu in radio mode) and a box with a pop-up menu field
// ("FlavourField"). Every item sends kMsgMenuItem to the window, which shows
// what was chosen.

#include <string>

#include "kit/support/SupportDefs.h"

class BBox;
class BMenuBar;
class BMessage;
class BRect;
class BWindow;

namespace GalleryMenus {

enum : uint32 {
	kMsgMenuItem = FourCC("gMnu"),
	kMsgToggleHints = FourCC("gHnt"),
	kMsgOpenPanel = FourCC("gPnl"),
};

constexpr float kBarHeight = 20; // the bar's rows, above the window's content

BMenuBar* MakeMenuBar(float width);
BBox* MakeMenusBox(BRect frame);
// The status text for a kMsgMenuItem or kMsgToggleHints message.
std::string Describe(BMessage* message);

} // namespace GalleryMenus
