#pragma once

// The kit gallery's second window: a text view with a long text and a
// vertical scroll bar, and a list of 10,000 items in a scroll view. The line
// at the bottom ("TextListStatus") tells what was last selected or invoked
// in the list ("Item 12 selected.", "Item 12 invoked.").
//
// Views by name: "LongText", "TextScroll", "LongList", "ListScroll",
// "TextListStatus".

#include <string>

#include "kit/interface/Window.h"

class TextListWindow : public BWindow {
public:
	enum : uint32 {
		kMsgItemSelected = FourCC("gSel"),
		kMsgItemInvoked = FourCC("gInv"),
	};
	static constexpr int32 kItemCount = 10000;

	TextListWindow();
	~TextListWindow() override;

	void MessageReceived(BMessage* message) override;

	// The gallery's long text: numbered paragraphs of plain and accented words.
	static std::string LongText(int32 paragraphs);

private:
	void ReportItem(BMessage* message, const char* what);
};
