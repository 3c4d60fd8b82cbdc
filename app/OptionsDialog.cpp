#include "app/OptionsDialog.h"

#include "app/PlaceWindow.h"
#include "app/Settings.h"
#include "checking/OptionFlags.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/View.h"

namespace {

struct OptionBox {
	const char* name;
	const char* label;
	uint32 message;
	uint8 OptionFlags::*option;
};

const OptionBox kQuestionWhen[] = {
	{"CapPeriod", "A word is uncapitalized following a period.", 4000, &OptionFlags::CheckPCap},
	{"CapNoun", "Proper nouns are uncapitalized.", 4001, &OptionFlags::CheckCaps},
	{"DoubleWords", "Words appear to be repeated.", 4002, &OptionFlags::CheckDup},
	{"SpacePeriod", "There is only one space after a period.", 4003, &OptionFlags::CheckPSpace},
	{"SpacePunct", "There is a space before punctuation.", 4004, &OptionFlags::CheckSpcPunc},
	{"ExtraSpaces", "There are extra spaces between words.", 4005, &OptionFlags::Check2Space},
	{"ABeforeVowel", "An \"a\" is before a vowel or \"an\" before a consonant.", 4006, &OptionFlags::CheckAn},
};

const OptionBox kOperational[] = {
	{"HyphTwo", "Treat hyphenated-words as two words.", 4007, &OptionFlags::CheckHyph},
	{"AllowNumbers", "Allow both numbers and letters in words.", 4008, &OptionFlags::CheckNum},
	{"ViewGuesses", "View guesses first.", 4009, &OptionFlags::doAGuess},
	{"CheckHTML", "HTML Checking - ignore between brackets \"<>\".", 4010, &OptionFlags::HTML},
	{"MakeBackup", "Make a copy of disk documents that are checked.", 4011, &OptionFlags::MakBak},
	{"QuitAfter", "Quit after a Textport spellcheck.", 4012, &OptionFlags::optQuitAfterTP},
};

template<size_t N>
void AddGroup(BView* parent, BRect frame, const char* title, const OptionBox (&rows)[N])
{
	BBox* box = new BBox(frame, title, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS,
		B_FANCY_BORDER);
	box->SetLabel(title);
	parent->AddChild(box);
	float top = 15;
	for (const OptionBox& row : rows) {
		BCheckBox* check = new BCheckBox(BRect(10, top, 280, top + 15), row.name, row.label, new BMessage(row.message),
			B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
		check->SetValue(options.*row.option != 0 ? 1 : 0);
		box->AddChild(check);
		top += 15;
	}
}

template<size_t N>
void StoreGroup(BWindow* window, const OptionBox (&rows)[N])
{
	for (const OptionBox& row : rows) {
		BControl* check = dynamic_cast<BControl*>(window->FindView(row.name));
		if (check != nullptr)
			options.*row.option = check->Value() == 1 ? 1 : 0;
	}
}

} // namespace

OptionsDialog::OptionsDialog()
	: BWindow(BRect(100, 100, 400, 420), "Options", B_MODAL_WINDOW, B_NOT_RESIZABLE, B_CURRENT_WORKSPACE)
{
	BView* background = new BView(BRect(0, 0, 300, 320), "WindowView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	AddChild(background);
	background->AddChild(new BButton(BRect(180, 280, 230, 310), "CancelButton", "Cancel", new BMessage(B_QUIT_REQUESTED),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE));
	background->AddChild(new BButton(BRect(240, 280, 290, 310), "OKButton", "OK", new BMessage(MSG_OPTIONS_OK),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE));
	AddGroup(background, BRect(5, 20, 295, 150), "Question When", kQuestionWhen);
	AddGroup(background, BRect(5, 160, 295, 270), "Operational Preferences", kOperational);
	PlaceWindow(this);
}

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::MessageReceived(BMessage* message)
{
	if (message->what != MSG_OPTIONS_OK)
		return; // the check boxes' own messages among them
	StoreCheckBoxes();
	SaveSettings();
	Quit();
}

void OptionsDialog::StoreCheckBoxes()
{
	StoreGroup(this, kQuestionWhen);
	StoreGroup(this, kOperational);
}
