#include "dialog/AskUserWindow.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/DictionaryChooser.h"
#include "app/InfoMenu.h"
#include "app/LexiquetteApp.h"
#include "app/MessageCodes.h"
#include "app/PictureView.h"
#include "app/PlaceWindow.h"
#include "checking/BlockText.h"
#include "checking/DecisionList.h"
#include "checking/OptionFlags.h"
#include "checking/ProblemKinds.h"
#include "checking/ProblemPresenter.h"
#include "checking/SpellingPass.h"
#include "checking/WordItem.h"
#include "dialog/BackgroundView.h"
#include "dialog/DialogMessages.h"
#include "dialog/DialogText.h"
#include "dialog/DictList.h"
#include "dialog/DictListing.h"
#include "dialog/DictView.h"
#include "dialog/WordFields.h"
#include "dialog/guesslistB/GuessListView.h"
#include "dictionary/DictStore.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Clipboard.h"
#include "kit/app/Message.h"
#include "kit/app/ProgramAlert.h"
#include "kit/app/Roster.h"
#include "kit/desktop/FilePanel.h"
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/Menu.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/RadioButton.h"
#include "kit/interface/ScrollView.h"
#include "kit/interface/StringView.h"
#include "kit/support/Autolock.h"
#include "textport/TextportSession.h"

namespace {

constexpr uint32 kLeftTop = B_FOLLOW_LEFT | B_FOLLOW_TOP;
constexpr uint32 kButtonFlags = B_WILL_DRAW | B_NAVIGABLE;
constexpr uint32 kBoxFlags = B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS;

// The context shows at most this much of the block on either side of the
// questioned text, from the start of a line where there is one.
constexpr int32 kContextReach = 4096;

// The replacement handed to the run; it stays valid until the run's next
// step has copied it.
WordText sReplacementBuffer;
WordText sChosenReplacement;

template <class T>
T* ViewNamed(const BWindow* window, const char* name)
{
	return dynamic_cast<T*>(window->FindView(name));
}

BButton* NewButton(BRect frame, const char* name, const char* label, uint32 what)
{
	return new BButton(frame, name, label, new BMessage(what), kLeftTop, kButtonFlags);
}

BBox* NewBox(BRect frame, const char* name, const char* label)
{
	auto* box = new BBox(frame, name, kLeftTop, kBoxFlags, B_FANCY_BORDER);
	box->SetLabel(label);
	return box;
}

void PostToDialog(BMessage* message)
{
	if (LexiquetteApp* app = GetLexiquetteApp())
		app->PostToDialogWindow(message);
}

void TellDialogSessionStarted()
{
	if (LexiquetteApp* app = GetLexiquetteApp())
		app->PostToDialogWindow(MSG_SESSION_STARTED);
}

// A Textport client that can highlight shows the questioned word in its
// own text; false when the dialog is to show the context itself.
bool ShownInClient(const ProblemDecision& decision)
{
	if (checkRun.source != SOURCE_TEXTPORT || !clientCanHighlight || currentBlockText == nullptr)
		return false;
	TextportSession* session = CurrentTextportSession();
	if (session == nullptr)
		return false;
	const int32 length = int32(strlen(currentBlockText));
	const int32 start = std::clamp(decision.start, int32(0), length);
	const int32 end = std::clamp(decision.end, start, length);
	session->HighlightInClient(currentBlockText + start, currentBlockText + end, currentBlockText);
	// A client that refused the highlight is not asked again.
	if (!clientCanHighlight)
		return false;
	if (LexiquetteApp* app = GetLexiquetteApp())
		app->PostToDialogWindow(MSG_HIDE_CONTEXT);
	return true;
}

} // namespace

AskUserWindow::AskUserWindow()
	: BWindow(BRect(100, 100, 600, 400), "Lexiquette", B_TITLED_WINDOW, 0, B_CURRENT_WORKSPACE)
{
	BMessenger application(be_app);
	openPanel = std::make_unique<BFilePanel>(B_OPEN_PANEL, &application, nullptr, 0, false, nullptr, nullptr,
		false, true);
	BuildMenus();
	BuildViews();
	ResetDialog();
	AddShortcut('s', B_COMMAND_KEY, new BMessage(MSG_SKIP));
	AddShortcut('r', B_COMMAND_KEY, new BMessage(MSG_REPLACE));
	if (DictView* dict = DictionaryView())
		dictRowCount = int16(dict->RowCount());
	fullHeight = int32(Bounds().Height());
	PlaceWindow(this);
	PostMessage(MSG_VIEW_DICTIONARY);
	// Hooks installed before the dialog (a test's own answers) stay.
	if (problem_show_hook previous = SetProblemShowHook(ShowProblemInDialog))
		SetProblemShowHook(previous);
	if (textport_started_hook previous = SetTextportStartedHook(TellDialogSessionStarted))
		SetTextportStartedHook(previous);
}

AskUserWindow::~AskUserWindow()
{
	// Another hook installed meanwhile stays.
	problem_show_hook previous = SetProblemShowHook(nullptr);
	if (previous != ShowProblemInDialog)
		SetProblemShowHook(previous);
	textport_started_hook started = SetTextportStartedHook(nullptr);
	if (started != TellDialogSessionStarted)
		SetTextportStartedHook(started);
}

void AskUserWindow::BuildMenus()
{
	auto* bar = new BMenuBar(BRect(0, 0, 500, 10), "MenuBar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);
	auto* file = new BMenu("File", B_ITEMS_IN_COLUMN);
	checkClipboardItem = new BMenuItem("Check Clipboard", new BMessage(MSG_CHECK_CLIPBOARD));
	file->AddItem(checkClipboardItem);
	file->AddItem(new BMenuItem("Check Text File...", new BMessage(MSG_CHECK_TEXT_FILE)));
	file->AddItem(new BMenuItem("Preferences...", new BMessage(MSG_PREFERENCES)));
	file->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED)));
	file->SetTargetForItems(this);
	bar->AddItem(file);
	bar->AddItem(new DictMenu(this));
	bar->AddItem(new InfoMenu(this));
	AddChild(bar);
}

void AskUserWindow::BuildViews()
{
	BRect bounds = Bounds();
	bounds.top += 15;
	auto* dialog = new BackgroundView(bounds, "DialogView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);

	dialog->AddChild(NewButton(BRect(300, 110, 390, 125), "SkipButton", "Skip", MSG_SKIP));
	dialog->AddChild(NewButton(BRect(300, 140, 390, 155), "SkipAllButton", "Skip All", MSG_SKIP_ALL));
	BButton* addWord = NewButton(BRect(300, 170, 390, 185), "AddWordButton", "Add Word", MSG_ADD_WORD);
	addWord->SetEnabled(false);
	dialog->AddChild(addWord);
	BButton* done = NewButton(BRect(200, 170, 290, 185), "DoneButton", "Done", MSG_DONE);
	done->SetEnabled(false);
	dialog->AddChild(done);
	BButton* delWord = NewButton(BRect(400, 170, 490, 185), "DelWordButton", "Delete Word", MSG_DELETE_WORD);
	delWord->SetEnabled(false);
	dialog->AddChild(delWord);
	dialog->AddChild(NewButton(BRect(400, 140, 490, 155), "ReplaceAllButton", "Replace All", MSG_REPLACE_ALL));
	dialog->AddChild(NewButton(BRect(400, 110, 490, 125), "ReplaceButton", "Replace", MSG_REPLACE));

	BBox* errorBox = NewBox(BRect(300, 30, 460, 58), "ErrorBox", "Questioned Word");
	errorBox->AddChild(new ErrorTextView(BRect(2, 12, 158, 26), "ErrorText", ""));
	dialog->AddChild(errorBox);

	BBox* typeBox = NewBox(BRect(10, 165, 190, 192), "TypeBox", "Possible Error");
	typeBox->AddChild(new BStringView(BRect(2, 12, 178, 24), "ErrorType", "", kLeftTop, B_WILL_DRAW));
	dialog->AddChild(typeBox);

	BBox* replaceBox = NewBox(BRect(300, 65, 460, 105), "ReplaceBox", "Replace With");
	replaceBox->AddChild(
		new ReplaceTextView(this, BRect(4, 15, 156, 36), "ReplaceText", BRect(4, 4, 148, 17), kLeftTop, B_WILL_DRAW));
	dialog->AddChild(replaceBox);

	auto* radios = new BackgroundView(BRect(130, 5, 400, 23), "RadioGroup", 0, B_WILL_DRAW);
	auto* dictButton = new BRadioButton(BRect(5, 3, 110, 27), "DictButton", "View Dictionary",
		new BMessage(MSG_VIEW_DICTIONARY), kLeftTop, kButtonFlags);
	auto* guessButton = new BRadioButton(BRect(120, 3, 230, 27), "GuessButton", "View Guesses",
		new BMessage(MSG_VIEW_GUESSES), kLeftTop, kButtonFlags);
	radios->AddChild(dictButton);
	radios->AddChild(guessButton);
	dictButton->SetValue(B_CONTROL_ON);
	guessButton->SetValue(B_CONTROL_OFF);
	dialog->AddChild(radios);

	auto* guesses = new GuessListView(BRect(130, 30, 275, 150), "GuessListView");
	auto* guessScroll = new BScrollView("GuessScroll", guesses, kLeftTop, 0, false, true, B_PLAIN_BORDER);
	dialog->AddChild(guessScroll);
	guessScroll->Hide();

	auto* dict = new DictView(BRect(130, 30, 289, 150), "DictView");
	dialog->AddChild(dict);
	if (DictList* list = dict->List()) {
		list->SetSelectionMessage(new BMessage(MSG_DICT_SELECTED));
		list->SetInvocationMessage(new BMessage(MSG_DICT_INVOKED));
	}

	auto* context = new ContextView(BRect(5, 205, 480, 280), "ContextText", BRect(5, 5, 470, 75),
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	dialog->AddChild(new BScrollView("ContextScroll", context, B_FOLLOW_ALL_SIDES, 0, false, true, B_PLAIN_BORDER));

	BPicture* logo = nullptr;
	if (auto* app = dynamic_cast<PelloryApplication*>(be_app))
		logo = app->LoadPicture(0);
	dialog->AddChild(new PictureView(logo, BRect(30, 50, 130, 150), "Logo", 2, 0));

	// The dialog view starts below the menu bar's first 15 pixels; the bar
	// stays in front of it.
	AddChild(dialog, ChildAt(0));
}

// Lookups.

ContextView* AskUserWindow::ContextText() const { return ViewNamed<ContextView>(this, "ContextText"); }
ErrorTextView* AskUserWindow::ErrorText() const { return ViewNamed<ErrorTextView>(this, "ErrorText"); }
BStringView* AskUserWindow::ErrorType() const { return ViewNamed<BStringView>(this, "ErrorType"); }
ReplaceTextView* AskUserWindow::ReplaceText() const { return ViewNamed<ReplaceTextView>(this, "ReplaceText"); }
BRadioButton* AskUserWindow::GuessButton() const { return ViewNamed<BRadioButton>(this, "GuessButton"); }
BButton* AskUserWindow::AddWordButton() const { return ViewNamed<BButton>(this, "AddWordButton"); }
BButton* AskUserWindow::DelWordButton() const { return ViewNamed<BButton>(this, "DelWordButton"); }
BRadioButton* AskUserWindow::DictButton() const { return ViewNamed<BRadioButton>(this, "DictButton"); }
BButton* AskUserWindow::SkipButton() const { return ViewNamed<BButton>(this, "SkipButton"); }
BButton* AskUserWindow::DoneButton() const { return ViewNamed<BButton>(this, "DoneButton"); }
BButton* AskUserWindow::SkipAllButton() const { return ViewNamed<BButton>(this, "SkipAllButton"); }
BButton* AskUserWindow::ReplaceAllButton() const { return ViewNamed<BButton>(this, "ReplaceAllButton"); }
BButton* AskUserWindow::ReplaceButton() const { return ViewNamed<BButton>(this, "ReplaceButton"); }
GuessListView* AskUserWindow::GuessList() const { return ViewNamed<GuessListView>(this, "GuessListView"); }
DictView* AskUserWindow::DictionaryView() const { return ViewNamed<DictView>(this, "DictView"); }

// Messages.

void AskUserWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case MSG_SKIP:
			if (awaitingDecision)
				HandleSkip();
			break;
		case MSG_REPLACE:
			if (awaitingDecision)
				HandleReplace();
			break;
		case MSG_SKIP_ALL:
			options.QuickSkip = 1;
			HandleSkip();
			options.QuickSkip = 0;
			break;
		case MSG_REPLACE_ALL:
			options.QuickReplace = 1;
			HandleReplace();
			options.QuickReplace = 0;
			break;
		case MSG_GUESS_INVOKED:
		case MSG_DICT_INVOKED:
			HandleReplace();
			break;
		case MSG_VIEW_DICTIONARY:
			ShowDictionaryLayout();
			break;
		case MSG_VIEW_GUESSES:
			ShowGuessesLayout();
			break;
		case MSG_SHOW_DICTIONARY:
			DictButton()->SetValue(B_CONTROL_ON);
			ShowDictionaryLayout();
			break;
		case MSG_SHOW_GUESSES:
			GuessButton()->SetValue(B_CONTROL_ON);
			ShowGuessesLayout();
			break;
		case MSG_CHECK_TEXT_FILE:
			CheckTextFile();
			break;
		case MSG_ADD_WORD:
			HandleAddWord();
			break;
		case MSG_DELETE_WORD:
			HandleDeleteWord();
			break;
		case MSG_GUESS_SELECTED:
			HandleGuessSelected(message);
			break;
		case MSG_DICT_SELECTED:
			HandleDictSelected(message);
			break;
		case MSG_CHECK_CLIPBOARD:
			if (LexiquetteApp* app = GetLexiquetteApp())
				app->RequestClipboardCheck();
			break;
		case MSG_PREFERENCES:
			if (LexiquetteApp* app = GetLexiquetteApp())
				app->OpenOptionsDialog();
			break;
		case MSG_DONE:
			be_app_messenger.SendMessage(MSG_STOP);
			break;
		case MSG_ENABLE_DECISIONS:
			EnableDecisions();
			break;
		case MSG_RESET_DIALOG:
			ResetDialog();
			break;
		case MSG_DICT_LOOKUP:
			::HandleDictLookup(message);
			break;
		case MSG_REPLACE_EDITED:
			HandleReplaceEdited();
			break;
		case MSG_PROBLEM_TYPE:
			HandleProblemType(message);
			break;
		case MSG_SHOW_CONTEXT:
			HandleShowContext(message);
			break;
		case MSG_SET_QUESTION:
			HandleSetQuestion(message);
			break;
		case MSG_HIDE_CONTEXT:
			HideContextArea();
			break;
		case MSG_SESSION_STARTED:
			Activate(true);
			break;
		case MSG_OPEN_URL:
			HandleOpenURL(message);
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

bool AskUserWindow::QuitRequested()
{
	be_app_messenger.SendMessage(MSG_DIALOG_CLOSED);
	be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	return true;
}

void AskUserWindow::MenusBeginning()
{
	bool plainText = false;
	BClipboard clipboard("system");
	if (clipboard.Lock()) {
		const void* data = nullptr;
		ssize_t size = 0;
		plainText = clipboard.Data() != nullptr
			&& clipboard.Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK && size > 0;
		clipboard.Unlock();
	}
	checkClipboardItem->SetEnabled(plainText);
}

void AskUserWindow::FrameResized(float, float newHeight)
{
	if (!ignoreNextResize) {
		contextHidden = false;
		fullHeight = int32(newHeight);
	}
	ignoreNextResize = false;
}

// Decisions.

WordText AskUserWindow::QuestionedWord() const
{
	WordText word;
	EngineText(ErrorText()->Text(), &word);
	return word;
}

void AskUserWindow::FocusReplacement(const char* utf8)
{
	ReplaceTextView* replace = ReplaceText();
	replace->SetText(utf8);
	replace->MakeFocus(true);
	replace->SelectAll();
}

void AskUserWindow::FocusEmptyReplacement()
{
	FocusReplacement("");
}

void AskUserWindow::ForgetGuesses()
{
	if (!guessListFilled)
		return;
	GuessList()->ClearGuesses();
	guessListFilled = false;
	guessListHasRows = false;
}

void AskUserWindow::DecisionMade()
{
	problemShown = false;
	checkRun.waitingForUser = 0;
}

void AskUserWindow::HandleSkip()
{
	if (!problemShown)
		return;
	const WordText word = QuestionedWord();
	ForgetGuesses();
	bool goOn;
	{
		BAutolock storeLock(DictStoreLock);
		goOn = RecordSkip(word.String());
	}
	if (goOn)
		DecisionMade();
	FocusEmptyReplacement();
}

void AskUserWindow::HandleReplace()
{
	LexiquetteApp* app = GetLexiquetteApp();
	if (app == nullptr || app->GetRunState() == 0 || !problemShown)
		return;
	const WordText word = QuestionedWord();
	if (!EngineText(ReplaceText()->Text(), &sReplacementBuffer)) {
		ShowAlert("The replacement holds a character that cannot be put into the checked text.");
		return;
	}
	bool goOn;
	{
		BAutolock storeLock(DictStoreLock);
		goOn = RecordReplace(word.String(), sReplacementBuffer.String());
		sChosenReplacement = sReplacementBuffer;
		if (presentedItem != nullptr && (presentedItem->kinds & KIND_TWO_SPACES) != 0) {
			sChosenReplacement.Clear();
			sChosenReplacement.Append(char(presentedItem->mark));
			sChosenReplacement.Append("  ");
		}
		if (presentedItem != nullptr && (presentedItem->kinds & KIND_EXTRA_SPACES) != 0)
			sChosenReplacement.Assign(" ");
	}
	checkRun.chosenReplacement = sChosenReplacement.String();
	ForgetGuesses();
	if (goOn)
		DecisionMade();
	FocusEmptyReplacement();
}

void AskUserWindow::HandleAddWord()
{
	if (!problemShown)
		return;
	const WordText word = QuestionedWord();
	{
		BAutolock storeLock(DictStoreLock);
		DictAddWord(word.String());
	}
	DecisionMade();
}

void AskUserWindow::HandleDeleteWord()
{
	DictList* list = DictionaryView()->List();
	const char* selected = list != nullptr ? list->SelectedWord() : nullptr;
	if (selected == nullptr)
		return;
	std::string request = "-";
	request += selected;
	PostDictLookup(request.c_str(), 0);
}

void AskUserWindow::HandleGuessSelected(BMessage* message)
{
	int32 index = -1;
	if (message->FindInt32("index", &index) != B_OK || index < 0)
		return;
	GuessListView* list = GuessList();
	if (index >= list->CountItems())
		return;
	// The selection stays: all of the text stays all of it.
	ReplaceTextView* replace = ReplaceText();
	int32 start = 0;
	int32 finish = 0;
	replace->GetSelection(&start, &finish);
	const bool all = start == 0 && finish == replace->TextLength();
	replace->SetText(list->GuessAt(index));
	if (all)
		replace->SelectAll();
	else
		replace->Select(start, finish);
}

void AskUserWindow::HandleDictSelected(BMessage* message)
{
	bool isSelected = false;
	if (message->FindBool("isSelected", &isSelected) != B_OK)
		return;
	if (!isSelected) {
		DelWordButton()->SetEnabled(false);
		return;
	}
	DelWordButton()->SetEnabled(true);
	void* source = nullptr;
	int32 index = -1;
	message->FindPointer("source", &source);
	message->FindInt32("index", &index);
	DictList* list = DictionaryView()->List();
	if (list == nullptr || source != list || index < 0)
		return;
	FocusReplacement(ViewText(list->WordAt(index)).c_str());
}

void AskUserWindow::HandleReplaceEdited()
{
	if (DictButton()->Value() != B_CONTROL_ON)
		return;
	WordText typed;
	EngineText(ReplaceText()->Text(), &typed);
	listDictionaryAt(typed.String(), 0);
}

void AskUserWindow::HandleProblemType(BMessage* message)
{
	int16 errType = 0;
	int16 isDouble = 0;
	message->FindInt16("errType", &errType);
	message->FindInt16("isDouble", &isDouble);
	ErrorType()->SetText(ProblemKindText(errType, isDouble));
}

void AskUserWindow::HandleOpenURL(BMessage* message)
{
	OpenURLFromMessage(message);
}

void AskUserWindow::EnableDecisions()
{
	awaitingDecision = true;
	for (BButton* button : {SkipButton(), SkipAllButton(), ReplaceAllButton(), ReplaceButton(), DoneButton()})
		button->SetEnabled(true);
}

void AskUserWindow::ResetDialog()
{
	awaitingDecision = false;
	problemShown = false;
	hasCorrection = false;
	for (BButton* button :
		{SkipButton(), SkipAllButton(), ReplaceAllButton(), ReplaceButton(), DoneButton(), AddWordButton()})
		button->SetEnabled(false);
	ErrorText()->SetText("");
	ErrorType()->SetText("");
	ContextText()->SetText("");
	ReplaceText()->SetText("");
}

// Layouts.

void AskUserWindow::ShowDictionaryLayout()
{
	BView* guessScroll = FindView("GuessScroll");
	if (!guessScroll->IsHidden())
		guessScroll->Hide();
	DictView* dict = DictionaryView();
	if (dict->IsHidden()) {
		dict->Show();
		DictList* list = dict->List();
		DelWordButton()->SetEnabled(list != nullptr && list->HasSelection());
	}
	guessListFilled = false;
	if (hasCorrection) {
		// The prepared correction is the one row, and the replacement.
		dict->SetContent(correction.String());
		FocusReplacement(ViewText(correction.String()).c_str());
		return;
	}
	const WordText word = QuestionedWord();
	FocusReplacement(ErrorText()->Text());
	PostDictLookup(word.String(), 0);
}

void AskUserWindow::ShowGuessesLayout()
{
	DictView* dict = DictionaryView();
	if (!dict->IsHidden())
		dict->Hide();
	BView* guessScroll = FindView("GuessScroll");
	if (guessScroll->IsHidden()) {
		guessScroll->Show();
		DelWordButton()->SetEnabled(false);
	}
	fillGuessesForLayout(this);
	if (GuessList()->CountItems() == 0)
		PostMessage(MSG_SHOW_DICTIONARY);
}

void AskUserWindow::CheckTextFile()
{
	if (openPanel != nullptr)
		openPanel->Show();
}

// The problem on screen.

void AskUserWindow::showContext(int32 start, int32 end, const char* text)
{
	// The shown part of the block: up to kContextReach bytes on either side,
	// from the start of a line when one is within reach.
	const int32 length = text != nullptr ? int32(strlen(text)) : 0;
	start = std::clamp(start, int32(0), length);
	end = std::clamp(end, start, length);
	int32 from = std::max(int32(0), start - kContextReach);
	if (from > 0) {
		for (int32 i = from; i < start; i++) {
			if (text[i] == '\n' || text[i] == '\r') {
				from = i + 1;
				break;
			}
		}
	}
	const int32 to = std::min(length, end + kContextReach);
	std::string part(text != nullptr ? text + from : "", size_t(to - from));
	int32 viewStart = start - from;
	int32 viewEnd = end - from;
	const std::string shown = ContextViewText(part.c_str(), &viewStart, &viewEnd);
	BMessage context(MSG_SHOW_CONTEXT);
	context.AddString("text", shown.c_str());
	context.AddInt32("start", viewStart);
	context.AddInt32("end", viewEnd);
	PostToDialog(&context);
}

void AskUserWindow::HandleShowContext(BMessage* message)
{
	const char* text = nullptr;
	int32 start = 0;
	int32 end = 0;
	if (message->FindString("text", &text) != B_OK)
		return;
	message->FindInt32("start", &start);
	message->FindInt32("end", &end);
	ShowContextArea();
	ContextView* context = ContextText();
	context->SetText(text);
	context->Select(start, end);
	context->ScrollToSelection();
	context->Invalidate();
}

void AskUserWindow::HandleSetQuestion(BMessage* message)
{
	const char* question = nullptr;
	if (message->FindString("question", &question) != B_OK)
		return;
	bool addWord = false;
	message->FindBool("addWord", &addWord);
	const char* offered = nullptr;
	hasCorrection = message->FindString("correction", &offered) == B_OK;
	correction.Assign(hasCorrection ? offered : "");
	if (addWord)
		AddWordButton()->SetEnabled(true);
	ErrorText()->SetText(ViewText(question).c_str());
	problemShown = true;
}

void AskUserWindow::HideContextArea()
{
	if (contextHidden)
		return;
	contextHidden = true;
	fullHeight = int32(Bounds().bottom - Bounds().top);
	if (Bounds().Height() != CONTEXT_HIDDEN_HEIGHT) {
		ignoreNextResize = true;
		ResizeTo(Bounds().Width(), CONTEXT_HIDDEN_HEIGHT);
	}
}

void AskUserWindow::ShowContextArea()
{
	if (!contextHidden)
		return;
	contextHidden = false;
	if (Bounds().Height() != float(fullHeight)) {
		ignoreNextResize = true;
		ResizeTo(Bounds().Width(), float(fullHeight));
	}
}

void ShowProblemInDialog(const ProblemDecision& decision)
{
	LexiquetteApp* app = GetLexiquetteApp();
	if (app == nullptr)
		return;
	app->PostToDialogWindow(MSG_ENABLE_DECISIONS);
	// The question reaches the dialog before the client shows the word: a
	// decision taken as soon as the word is highlighted is for this word.
	BMessage question(MSG_SET_QUESTION);
	question.AddString("question", decision.question.String());
	question.AddBool("addWord", decision.addWordAllowed);
	if (decision.hasCorrection)
		question.AddString("correction", decision.correction.String());
	PostToDialog(&question);

	BMessage problemType(MSG_PROBLEM_TYPE);
	problemType.AddInt16("errType", decision.errType);
	problemType.AddInt16("isDouble", decision.isDouble);
	PostToDialog(&problemType);

	if (!ShownInClient(decision))
		AskUserWindow::showContext(decision.start, decision.end, currentBlockText);
	if (decision.capitalizeGuesses)
		capitalFlag = ITEM_CAPITAL;
	app->PostToDialogWindow(decision.wantGuesses ? MSG_SHOW_GUESSES : MSG_SHOW_DICTIONARY);
}
