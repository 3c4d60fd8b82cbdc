#include "kit/interface/ListItem.h"

#include <cmath>

#include "kit/interface/Font.h"
#include "kit/interface/View.h"

BListItem::BListItem() = default;
BListItem::~BListItem() = default;

void BListItem::Update(BView* owner, const BFont* font)
{
	font_height fh;
	font->GetHeight(&fh);
	SetHeight(std::ceil(fh.ascent + fh.descent + fh.leading));
	SetWidth(owner != nullptr ? owner->Bounds().Width() : 0);
}

BStringItem::BStringItem(const char* text) : fText(text != nullptr ? text : "") {}

BStringItem::~BStringItem() = default;

void BStringItem::Update(BView* owner, const BFont* font)
{
	BListItem::Update(owner, font);
	font_height fh;
	font->GetHeight(&fh);
	fBaseline = std::ceil(fh.ascent);
}

void BStringItem::SetText(const char* text)
{
	fText = text != nullptr ? text : "";
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	rgb_color low = owner->LowColor();
	if (IsSelected() || complete) {
		rgb_color fill = IsSelected() ? ui_color(B_CONTROL_HIGHLIGHT_COLOR) : owner->ViewColor();
		owner->SetLowColor(fill);
		owner->FillRect(frame, B_SOLID_LOW);
	}
	owner->SetHighColor(IsSelected() ? make_color(255, 255, 255)
									: (IsEnabled() ? make_color(0, 0, 0) : make_color(150, 150, 150)));
	owner->DrawString(fText.c_str(), BPoint(frame.left + 4, frame.top + fBaseline - 1));
	owner->SetLowColor(low);
}
