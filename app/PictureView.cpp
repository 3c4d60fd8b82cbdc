#include "app/PictureView.h"

#include "kit/interface/Picture.h"

PictureView::PictureView(BPicture* picture, BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW), picture(picture)
{
}

PictureView::~PictureView()
{
	delete picture;
	picture = nullptr;
}

void PictureView::AttachedToWindow()
{
	if (Parent() != nullptr)
		SetViewColor(Parent()->ViewColor());
	BView::AttachedToWindow();
}

void PictureView::Draw(BRect updateRect)
{
	BView::Draw(updateRect);
	if (picture != nullptr)
		DrawPicture(picture, BPoint(0, 0));
}
