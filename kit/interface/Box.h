#pragma once

// BBox: a labelled frame around a group of views. The fancy border is an
// etched line (dark, with a light line inside), the plain border one dark
// line. The label, in the bold font, interrupts the top line near its left
// end; the top line runs through the middle of the label.

#include <string>

#include "kit/interface/View.h"

class BBox : public BView {
public:
	BBox(BRect frame, const char* name = nullptr, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, border_style border = B_FANCY_BORDER);
	~BBox() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void FrameResized(float width, float height) override;

	void SetLabel(const char* label);
	const char* Label() const { return fHasLabel ? fLabel.c_str() : nullptr; }
	void SetBorder(border_style border);
	border_style Border() const { return fBorder; }

private:
	std::string fLabel;
	bool fHasLabel = false;
	border_style fBorder;
};
