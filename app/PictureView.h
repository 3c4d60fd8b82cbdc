#pragma once

// PictureView: draws one picture at its top left, on its parent's colour.

#include "kit/interface/View.h"

class BPicture;

class PictureView : public BView {
public:
	// Takes ownership of `picture` (null draws nothing). B_WILL_DRAW is
	// always added to `flags`.
	PictureView(BPicture* picture, BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	~PictureView() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;

private:
	BPicture* picture;
};
