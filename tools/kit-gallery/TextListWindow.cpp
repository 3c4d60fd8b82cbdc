#include "tools/kit-gallery/TextListWindow.h"

#include <string>

#include "kit/app/Message.h"
#include "kit/interface/ListItem.h"
#include "kit/interface/ListView.h"
#include "kit/interface/Screen.h"
#include "kit/interface/ScrollBar.h"
#include "kit/interface/ScrollView.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextView.h"

std::string TextListWindow::LongText(int32 paragraphs)
{
	std::string text;
	for (int32 i = 1; i <= paragraphs; i++) {
		text += "Paragraph " + std::to_string(i) + ". ";
		text += "The quick brown fox jumps over the lazy dog; a naïve café owner's façade ";
		text += "shows crème brûlée and smörgåsbord. Lines wrap at word boundaries, and the ";
		text += "view scrolls with the keys, the bar and the wheel.\n";
	}
	return text;
}

TextListWindow::TextListWindow()
	: BWindow(BRect(120, 120, 620, 420), "Text and Lists", B_TITLED_WINDOW, 0)
{
	BView* background = new BView(Bounds(), "TextListBackground", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	background->SetViewColor(220, 220, 220);
	AddChild(background);

	BRect textFrame(10, 10, 280, 255);
	BRect textRect = textFrame.OffsetToCopy(0, 0).InsetByCopy(4, 4);
	BTextView* text = new BTextView(textFrame, "LongText", textRect, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE);
	std::string content = LongText(60);
	text->SetText(content.c_str());
	text->Select(0, 0);
	background->AddChild(
		new BScrollView("TextScroll", text, B_FOLLOW_ALL_SIDES, 0, false, true, B_PLAIN_BORDER));

	BListView* list = new BListView(BRect(310, 10, 474, 255), "LongList", B_SINGLE_SELECTION_LIST,
		B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM);
	list->SetSelectionMessage(new BMessage(kMsgItemSelected));
	list->SetInvocationMessage(new BMessage(kMsgItemInvoked));
	std::vector<BListItem*> items;
	items.reserve(kItemCount);
	for (int32 i = 0; i < kItemCount; i++)
		items.push_back(new BStringItem(("Item " + std::to_string(i)).c_str()));
	list->AddList(items);
	background->AddChild(new BScrollView("ListScroll", list, B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM, 0, false, true,
		B_PLAIN_BORDER));

	background->AddChild(new BStringView(BRect(10, 268, 490, 284), "TextListStatus",
		"Type in the text; click, double-click or use the keys in the list.", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM));

	// At the bottom of the screen, below the gallery's main window, which
	// stands at a third of the height.
	BRect screen = BScreen(this).Frame();
	MoveTo(screen.Width() / 2 - Bounds().Width() / 2, screen.bottom - Bounds().Height() - 10);
}

TextListWindow::~TextListWindow()
{
	// The list does not own its items.
	if (auto* list = dynamic_cast<BListView*>(FindView("LongList"))) {
		std::vector<BListItem*> items;
		for (int32 i = 0; i < list->CountItems(); i++)
			items.push_back(list->ItemAt(i));
		list->MakeEmpty();
		for (BListItem* item : items)
			delete item;
	}
}

void TextListWindow::ReportItem(BMessage* message, const char* what)
{
	int32 index = -1;
	std::string text = message->FindInt32("index", &index) == B_OK
		? "Item " + std::to_string(index) + " " + what + "."
		: std::string("Nothing selected.");
	if (auto* status = dynamic_cast<BStringView*>(FindView("TextListStatus")))
		status->SetText(text.c_str());
}

void TextListWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kMsgItemSelected:
		ReportItem(message, "selected");
		break;
	case kMsgItemInvoked:
		ReportItem(message, "invoked");
		break;
	default:
		BWindow::MessageReceived(message);
		break;
	}
}
