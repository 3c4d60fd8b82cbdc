#include "kit/interface/InterfaceDefs.h"

rgb_color ui_color(color_which which)
{
	switch (which) {
	case B_PANEL_BACKGROUND_COLOR:
		return make_color(216, 216, 216);
	case B_DOCUMENT_BACKGROUND_COLOR:
	case B_SHINE_COLOR:
		return make_color(255, 255, 255);
	case B_CONTROL_BACKGROUND_COLOR:
		return make_color(245, 245, 245);
	case B_CONTROL_BORDER_COLOR:
		return make_color(120, 120, 120);
	case B_CONTROL_HIGHLIGHT_COLOR:
		return make_color(102, 152, 203);
	case B_NAVIGATION_BASE_COLOR:
		return make_color(0, 0, 229);
	case B_WINDOW_TAB_COLOR:
		return make_color(255, 203, 0);
	case B_PANEL_TEXT_COLOR:
	case B_DOCUMENT_TEXT_COLOR:
	case B_CONTROL_TEXT_COLOR:
	case B_SHADOW_COLOR:
	default:
		return make_color(0, 0, 0);
	}
}

status_t get_click_speed(bigtime_t* interval)
{
	if (interval == nullptr)
		return B_BAD_VALUE;
	*interval = 500000;
	return B_OK;
}
