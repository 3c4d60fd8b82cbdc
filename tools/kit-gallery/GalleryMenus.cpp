#include "tools/kit-gallery/GalleryMenus.h"

#include <string>

#include "kit/app/Message.h"
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/PopUpMenu.h"

namespace GalleryMenus {

BMenuBar* MakeMenuBar(float width)
{
	BMenuBar* bar = new BMenuBar(BRect(0, 0, width, kBarHeight - 1), "MenuBar",
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, false);
	BMenu* file = new BMenu("File");
	file->AddItem(new BMenuItem("Choose File...", new BMessage(kMsgOpenPanel), 'O'));
	file->AddSeparatorItem();
	file->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q'));
	bar->AddItem(file);

	BMenu* options = new BMenu("Options");
	BMenuItem* hints = new BMenuItem("Show Hints", new BMessage(kMsgToggleHints));
	hints->SetMarked(true);
	options->AddItem(hints);
	BMenu* size = new BMenu("Size");
	size->SetRadioMode(true);
	for (const char* label : {"Small", "Medium", "Large"})
		size->AddItem(new BMenuItem(label, new BMessage(kMsgMenuItem)));
	size->ItemAt(1)->SetMarked(true);
	options->AddItem(size);
	BMenuItem* disabled = new BMenuItem("Disabled Item", new BMessage(kMsgMenuItem));
	disabled->SetEnabled(false);
	options->AddItem(disabled);
	bar->AddItem(options);
	return bar;
}

BBox* MakeMenusBox(BRect frame)
{
	BBox* box = new BBox(frame, "Menus");
	box->SetLabel("Menus and Files");
	BPopUpMenu* flavours = new BPopUpMenu("Flavour");
	for (const char* label : {"Vanilla", "Chocolate", "Strawberry"})
		flavours->AddItem(new BMenuItem(label, new BMessage(kMsgMenuItem)));
	flavours->ItemAt(0)->SetMarked(true);
	box->AddChild(new BMenuField(BRect(10, 16, 200, 36), "FlavourField", "Flavour:", flavours));
	box->AddChild(new BButton(BRect(330, 15, 468, 37), "FilePanelButton", "Choose File...", new BMessage(kMsgOpenPanel)));
	return box;
}

std::string Describe(BMessage* message)
{
	void* source = nullptr;
	message->FindPointer("source", &source);
	auto* item = static_cast<BMenuItem*>(source);
	if (item == nullptr)
		return "";
	if (message->what == kMsgToggleHints) {
		item->SetMarked(!item->IsMarked());
		return std::string("Hints are ") + (item->IsMarked() ? "shown." : "hidden.");
	}
	std::string menu = item->Menu() != nullptr ? item->Menu()->Title() : "";
	return "Menu: " + menu + " > " + item->Label() + ".";
}

} // namespace GalleryMenus
