#include "tools/kit-gallery/GalleryWindow.h"

#include <cstdio>
#include <string>

#include "kit/app/Application.h"
#include "kit/app/Invoker.h"
#include "kit/app/Message.h"
#include "kit/desktop/FilePanel.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Box.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/Button.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/Picture.h"
#include "kit/interface/RadioButton.h"
#include "kit/interface/Screen.h"
#include "kit/interface/StringView.h"
#include "kit/support/Autolock.h"
#include "tools/kit-gallery/GalleryMenus.h"
#include "tools/kit-gallery/ModalDemoWindow.h"

namespace {

constexpr float kMenusBoxRoom = 50; // the "Menus and Files" box below the others

// Draws a recorded picture at its top left, on its parent's colour.
class LogoView : public BView {
public:
	LogoView(BRect frame, BPicture* picture) : BView(frame, "Logo", 2, B_WILL_DRAW), fPicture(picture) {}
	~LogoView() override { delete fPicture; }
	void AttachedToWindow() override
	{
		if (Parent() != nullptr)
			SetViewColor(Parent()->ViewColor());
	}
	void Draw(BRect) override { DrawPicture(fPicture, B_ORIGIN); }

private:
	BPicture* fPicture;
};

BPicture* MakeLogo()
{
	BView recorder(BRect(0, 0, 63, 63), nullptr, 0, 0);
	recorder.BeginPicture(new BPicture());
	recorder.SetHighColor(make_color(60, 110, 190));
	recorder.FillRoundRect(BRect(0, 0, 47, 47), 8, 8);
	recorder.SetHighColor(make_color(255, 255, 255));
	BFont font(be_bold_font);
	font.SetSize(22);
	recorder.SetFont(&font);
	recorder.DrawString("Lx", BPoint(8, 31));
	recorder.SetHighColor(make_color(255, 203, 0));
	recorder.FillRect(BRect(8, 36, 39, 39));
	return recorder.EndPicture();
}

BBox* MakeBox(BView* parent, BRect frame, const char* label)
{
	BBox* box = new BBox(frame, label);
	box->SetLabel(label);
	parent->AddChild(box);
	return box;
}

} // namespace

GalleryWindow::GalleryWindow(bool quitAppOnClose)
	: BWindow(BRect(100, 100, 600, 400 + GalleryMenus::kBarHeight + kMenusBoxRoom), "Kit Gallery", B_TITLED_WINDOW, 0),
	  fQuitAppOnClose(quitAppOnClose)
{
	AddChild(GalleryMenus::MakeMenuBar(Bounds().Width()));
	BRect content = Bounds();
	content.top += GalleryMenus::kBarHeight;
	BView* background = new BView(content, "Background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	background->SetViewColor(220, 220, 220);
	AddChild(background);

	BBox* buttons = MakeBox(background, BRect(10, 10, 170, 200), "Buttons");
	const struct {
		const char* name;
		const char* label;
		uint32 what;
	} buttonRows[] = {
		{"DefaultButton", "Default", kMsgDefault},
		{"NormalButton", "Normal", kMsgNormal},
		{"DisabledButton", "Disabled", kMsgNormal},
		{"ModalButton", "Open Modal...", kMsgOpenModal},
		{"AlertButton", "Show Alert...", kMsgOpenAlert},
	};
	float top = 22;
	for (const auto& row : buttonRows) {
		BButton* button = new BButton(BRect(12, top, 148, top + 22), row.name, row.label, new BMessage(row.what));
		buttons->AddChild(button);
		top += 32;
	}
	static_cast<BControl*>(FindView("DisabledButton"))->SetEnabled(false);
	SetDefaultButton(static_cast<BButton*>(FindView("DefaultButton")));

	BBox* checks = MakeBox(background, BRect(180, 10, 330, 110), "Check Boxes");
	const char* checkNames[] = {"CheckOn", "CheckOff", "CheckDisabledOn", "CheckDisabledOff"};
	const char* checkLabels[] = {"On", "Off", "Disabled, on", "Disabled, off"};
	for (int i = 0; i < 4; i++) {
		float y = 20 + 19 * float(i);
		BCheckBox* check
			= new BCheckBox(BRect(10, y, 140, y + 15), checkNames[i], checkLabels[i], new BMessage(kMsgCheck));
		checks->AddChild(check);
		check->SetValue(i % 2 == 0 ? B_CONTROL_ON : B_CONTROL_OFF);
		check->SetEnabled(i < 2);
	}

	BBox* radios = MakeBox(background, BRect(340, 10, 490, 110), "Radio Buttons");
	const char* radioNames[] = {"RadioA", "RadioB", "RadioC", "RadioDisabled"};
	const char* radioLabels[] = {"First", "Second", "Third", "Disabled"};
	for (int i = 0; i < 4; i++) {
		float y = 20 + 19 * float(i);
		BRadioButton* radio
			= new BRadioButton(BRect(10, y, 140, y + 15), radioNames[i], radioLabels[i], new BMessage(kMsgRadio));
		radios->AddChild(radio);
		radio->SetEnabled(i < 3);
	}
	static_cast<BControl*>(FindView("RadioA"))->SetValue(B_CONTROL_ON);

	BBox* texts = MakeBox(background, BRect(180, 120, 490, 200), "String Views");
	BStringView* title = new BStringView(BRect(10, 16, 220, 40), "TitleText", "Lexiquette");
	BFont bold(be_bold_font);
	bold.SetSize(18);
	title->SetFont(&bold);
	texts->AddChild(title);
	const struct {
		const char* name;
		const char* text;
		alignment align;
	} textRows[] = {
		{"LeftText", "Left", B_ALIGN_LEFT},
		{"CentreText", "Centred", B_ALIGN_CENTER},
		{"RightText", "Right", B_ALIGN_RIGHT},
	};
	for (int i = 0; i < 3; i++) {
		float left = 10 + 75 * float(i);
		BStringView* view = new BStringView(BRect(left, 48, left + 70, 64), textRows[i].name, textRows[i].text);
		view->SetAlignment(textRows[i].align);
		texts->AddChild(view);
	}
	texts->AddChild(new LogoView(BRect(250, 14, 297, 61), MakeLogo()));

	BBox* status = MakeBox(background, BRect(10, 210, 490, 290), "Status");
	status->AddChild(new BStringView(BRect(10, 20, 470, 36), "StatusText", "Ready."));
	status->AddChild(new BStringView(BRect(10, 40, 470, 56), "HintText",
		"Tab moves the focus; Enter presses the default button; Ctrl+N presses Normal."));
	AddShortcut('N', B_COMMAND_KEY, new BMessage(kMsgNormal));
	background->AddChild(GalleryMenus::MakeMenusBox(BRect(10, 300, 490, 340)));

	BRect screen = BScreen(this).Frame();
	MoveTo(screen.Width() / 2 - Bounds().Width() / 2, screen.Height() / 3 - Bounds().Height() / 2);
}

GalleryWindow::~GalleryWindow() = default;

void GalleryWindow::OpenFilePanel()
{
	if (fPanel == nullptr) {
		BMessenger self(this);
		fPanel = std::make_unique<BFilePanel>(B_OPEN_PANEL, &self);
		BAutolock lock(fPanel->Window());
		fPanel->Window()->SetTitle("Gallery: Choose a File");
	}
	fPanel->Show();
}

void GalleryWindow::SetStatus(const char* text)
{
	if (auto* view = dynamic_cast<BStringView*>(FindView("StatusText")))
		view->SetText(text);
}

void GalleryWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kMsgDefault:
		SetStatus("Default button pressed.");
		break;
	case GalleryMenus::kMsgOpenPanel:
		OpenFilePanel();
		break;
	case B_REFS_RECEIVED: {
		entry_ref ref;
		if (message->FindRef("refs", &ref) == B_OK)
			SetStatus(("Chosen: " + ref.Path()).c_str());
		break;
	}
	case B_CANCEL:
		break;
	case GalleryMenus::kMsgMenuItem:
	case GalleryMenus::kMsgToggleHints:
		SetStatus(GalleryMenus::Describe(message).c_str());
		break;
	case kMsgNormal:
		SetStatus("Normal button pressed.");
		break;
	case kMsgOpenModal:
		SetStatus("Modal window open.");
		(new ModalDemoWindow(Frame()))->Show();
		break;
	case kMsgOpenAlert: {
		SetStatus("Alert open.");
		BAlert* alert = new BAlert("Gallery Alert", "The kit can ask a question. Which answer?", "Cancel", "No", "Yes");
		alert->Go(new BInvoker(new BMessage(kMsgAlertAnswered), this));
		break;
	}
	case kMsgAlertAnswered: {
		int32 which = -1;
		message->FindInt32("which", &which);
		std::string text = "Alert answered with button " + std::to_string(which) + ".";
		SetStatus(text.c_str());
		break;
	}
	case kMsgCheck:
	case kMsgRadio: {
		void* source = nullptr;
		message->FindPointer("source", &source);
		auto* control = static_cast<BControl*>(source);
		if (control != nullptr) {
			std::string text = std::string(control->Label()) + (control->Value() == B_CONTROL_ON ? " is on." : " is off.");
			SetStatus(text.c_str());
		}
		break;
	}
	default:
		BWindow::MessageReceived(message);
		break;
	}
}

bool GalleryWindow::QuitRequested()
{
	if (fQuitAppOnClose && be_app != nullptr)
		be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}
