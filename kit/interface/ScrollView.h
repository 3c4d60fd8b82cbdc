#pragma once

// BScrollView: a frame around a target view, with a vertical and/or a
// horizontal scroll bar that scroll it. The scroll view takes the target's
// frame, grown by its border and by the bars (on the right, at the bottom);
// the target moves inside the border and follows all sides of the scroll
// view from then on. The scroll view owns the target and the bars, as a
// parent owns its children.

#include "kit/interface/View.h"

class BScrollBar;

class BScrollView : public BView {
public:
	BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = 0, bool horizontal = false, bool vertical = false, border_style border = B_FANCY_BORDER);
	~BScrollView() override;

	BScrollBar* ScrollBar(orientation direction) const;
	BView* Target() const { return fTarget; }
	border_style Border() const { return fBorder; }

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void FrameResized(float width, float height) override;

	// The width of a border's line.
	static float BorderSize(border_style border);

private:
	BView* fTarget;
	BScrollBar* fHorizontal = nullptr;
	BScrollBar* fVertical = nullptr;
	border_style fBorder;
};
