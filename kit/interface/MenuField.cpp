/*
 * Draws a label and places beside it a menu bar of one item that acts as the box. The bar holds
 * the menu and the enabled state, so SetEnabled and IsEnabled pass straight to it. PlaceBar ties
 * the bar to the divider and must run after a change of divider or size.
 */
#include "kit/interface/MenuField.h"

#include <cmath>

#include "kit/interface/ControlLook.h"
#include "kit/interface/Menu.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuItem.h"

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS), fLabel(label != nullptr ? label : ""),
	  fMenu(menu)
{
	// A label 41.3 wide gives 42 + 8 = 50.
	fDivider = fLabel.empty() ? 0 : std::ceil(StringWidth(fLabel.c_str())) + 8;
	fMenuBar = new BMenuBar(BRect(0, 0, 10, 10), "_menu_bar_", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, false);
	// Set before the bar reaches a window, where its AttachedToWindow reads the flag and could
	// otherwise make it the key menu bar.
	fMenuBar->SetIsFieldBar(true);
	if (menu != nullptr) {
		fMenuBar->AddItem(menu);
		// The box shows the marked item's label from the start.
		if (BMenuItem* marked = menu->FindMarked())
			fMenuBar->ItemAt(0)->SetLabel(marked->Label());
	}
	PlaceBar();
	AddChild(fMenuBar);
}

BMenuField::~BMenuField() = default;

void BMenuField::AttachedToWindow()
{
	if (Parent() != nullptr)
		SetViewColor(Parent()->ViewColor());
	SetLowColor(ViewColor());
	BView::AttachedToWindow();
}

void BMenuField::PlaceBar()
{
	BRect bounds = Bounds();
	fMenuBar->MoveTo(fDivider, 0);
	// In a field whose right edge is 199, a divider of 50 leaves 149; a divider too far right
	// still leaves 10.
	fMenuBar->ResizeTo(std::max(10.0f, bounds.right - fDivider), bounds.Height());
}

void BMenuField::FrameResized(float, float)
{
	PlaceBar();
}

void BMenuField::SetLabel(const char* label)
{
	// The divider stays where it was, even if the new label has another width.
	fLabel = label != nullptr ? label : "";
	Invalidate();
}

void BMenuField::SetDivider(float divider)
{
	fDivider = std::max(0.0f, divider);
	PlaceBar();
	Invalidate();
}

void BMenuField::SetEnabled(bool enabled)
{
	fMenuBar->SetEnabled(enabled);
	Invalidate();
}

bool BMenuField::IsEnabled() const
{
	return fMenuBar->IsEnabled();
}

void BMenuField::Draw(BRect)
{
	if (fLabel.empty())
		return;
	BRect labelRect(0, 0, fDivider - 1, Bounds().bottom);
	float baseline = ControlLook::CenteredBaseline(this, labelRect);
	ControlLook::DrawLabel(this, fLabel.c_str(), BPoint(0, baseline), IsEnabled());
}
