#include "dialog/BackgroundView.h"

BackgroundView::BackgroundView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW)
{
	SetViewColor(220, 220, 220, 0);
}

BackgroundView::~BackgroundView() = default;
