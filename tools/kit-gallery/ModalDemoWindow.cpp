#include "tools/kit-gallery/ModalDemoWindow.h"

#include "kit/app/Message.h"
#include "kit/interface/Button.h"
#include "kit/interface/StringView.h"

ModalDemoWindow::ModalDemoWindow(BRect parentFrame)
	: BWindow(BRect(0, 0, 260, 90), "Modal Window", B_MODAL_WINDOW, B_NOT_RESIZABLE)
{
	BView* background = new BView(Bounds(), "Background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	background->SetViewColor(220, 220, 220);
	AddChild(background);
	background->AddChild(
		new BStringView(BRect(15, 15, 245, 30), "ModalText", "The gallery takes no input while this is shown."));
	BButton* close = new BButton(BRect(180, 55, 245, 75), "CloseButton", "Close", new BMessage(B_QUIT_REQUESTED));
	background->AddChild(close);
	SetDefaultButton(close);
	MoveTo(parentFrame.left + (parentFrame.Width() - Bounds().Width()) / 2, parentFrame.top + 60);
}
