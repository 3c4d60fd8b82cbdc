#include "kit/interface/ControlLook.h"

#include <algorithm>
#include <cmath>

#include "kit/interface/View.h"

namespace {

const rgb_color kBorder = {152, 152, 152, 255};
const rgb_color kDisabledBorder = {184, 184, 184, 255};
const rgb_color kShine = {255, 255, 255, 255};
const rgb_color kShadow = {184, 184, 184, 255};
const rgb_color kFace = {236, 236, 236, 255};
const rgb_color kPressedFace = {196, 196, 196, 255};
const rgb_color kText = {0, 0, 0, 255};
const rgb_color kDisabledText = {150, 150, 150, 255};

} // namespace

namespace ControlLook {

float CenteredBaseline(const BView* view, BRect rect)
{
	font_height fh;
	view->GetFontHeight(&fh);
	float ascent = std::ceil(fh.ascent);
	float descent = std::ceil(fh.descent);
	float top = rect.top + std::floor((rect.Height() + 1 - (ascent + descent)) / 2);
	return top + ascent - 1;
}

void DrawButton(BView* view, BRect rect, bool pressed, bool enabled)
{
	view->SetHighColor(pressed ? kPressedFace : kFace);
	view->FillRect(rect.InsetByCopy(1, 1));
	BRect inner = rect.InsetByCopy(1, 1);
	view->SetHighColor(pressed ? kShadow : kShine);
	view->StrokeLine(inner.LeftBottom(), inner.LeftTop());
	view->StrokeLine(inner.LeftTop(), inner.RightTop());
	view->SetHighColor(pressed ? kShine : kShadow);
	view->StrokeLine(inner.RightTop() + BPoint(0, 1), inner.RightBottom());
	view->StrokeLine(inner.RightBottom(), inner.LeftBottom() + BPoint(1, 0));
	view->SetHighColor(enabled ? kBorder : kDisabledBorder);
	view->StrokeRect(rect);
}

void DrawDefaultRing(BView* view, BRect rect)
{
	view->SetHighColor(make_color(80, 80, 80));
	view->StrokeRect(rect);
}

void DrawFocusMark(BView* view, float left, float width, float baseline)
{
	view->SetHighColor(ui_color(B_NAVIGATION_BASE_COLOR));
	view->StrokeLine(BPoint(left, baseline + 2), BPoint(left + width - 1, baseline + 2));
}

void DrawSunkenBox(BView* view, BRect rect, bool enabled)
{
	view->SetHighColor(enabled ? make_color(255, 255, 255) : make_color(232, 232, 232));
	view->FillRect(rect.InsetByCopy(1, 1));
	view->SetHighColor(enabled ? make_color(120, 120, 120) : kDisabledBorder);
	view->StrokeRect(rect);
}

void DrawStatusBar(BView* view, BRect rect, float fraction)
{
	view->SetHighColor(make_color(255, 255, 255));
	view->FillRect(rect.InsetByCopy(1, 1));
	view->SetHighColor(make_color(120, 120, 120));
	view->StrokeRect(rect);
	const BRect inner = rect.InsetByCopy(1, 1);
	const float width = std::floor(std::clamp(fraction, 0.0f, 1.0f) * (inner.Width() + 1));
	if (width < 1)
		return;
	view->SetHighColor(ui_color(B_CONTROL_HIGHLIGHT_COLOR));
	view->FillRect(BRect(inner.left, inner.top, inner.left + width - 1, inner.bottom));
}

void DrawLabel(BView* view, const char* label, BPoint baseline, bool enabled)
{
	if (label == nullptr)
		return;
	view->SetHighColor(enabled ? kText : kDisabledText);
	view->DrawString(label, baseline);
}

} // namespace ControlLook
