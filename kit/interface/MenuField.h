#pragma once

// BMenuField: a label and, beside it, a box that shows the marked item of a
// pop-up menu; a click on the box opens the menu under it. The field holds
// the menu in a menu bar of one item (MenuBar()), which owns it.
//
// The box starts at the divider (in the field's coordinates); without a
// label the divider is 0.

#include <string>

#include "kit/interface/View.h"

class BMenu;
class BMenuBar;

class BMenuField : public BView {
public:
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BMenuField() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void FrameResized(float width, float height) override;

	BMenu* Menu() const { return fMenu; }
	BMenuBar* MenuBar() const { return fMenuBar; }
	const char* Label() const { return fLabel.c_str(); }
	void SetLabel(const char* label);
	void SetDivider(float divider);
	float Divider() const { return fDivider; }
	void SetEnabled(bool enabled);
	bool IsEnabled() const;

private:
	void PlaceBar();

	std::string fLabel;
	float fDivider;
	BMenu* fMenu;
	BMenuBar* fMenuBar;
};
