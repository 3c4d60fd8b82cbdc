#include "dialog/guesslistB/GuessListView.h"

#include <cassert>
#include <cstring>

#include "checking/SpellingPass.h"
#include "dialog/DialogMessages.h"
#include "dialog/DialogText.h"
#include "dialog/DictListing.h"
#include "dictionary/CharacterTables.h"
#include "kit/app/Message.h"
#include "kit/interface/ListItem.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "kit/support/Autolock.h"
#include "suggestions/GuessCollector.h"
#include "suggestions/GuessSearch.h"

GuessListView::GuessListView(BRect frame, const char* name)
	: BListView(frame, name, B_SINGLE_SELECTION_LIST, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS)
{
	SetSelectionMessage(new BMessage(MSG_GUESS_SELECTED));
	SetInvocationMessage(new BMessage(MSG_GUESS_INVOKED));
}

GuessListView::~GuessListView()
{
	RemoveAllGuesses();
}

void GuessListView::MouseDown(BPoint where)
{
	BListView::MouseDown(where);
}

status_t GuessListView::Invoke(BMessage* message)
{
	return BListView::Invoke(message);
}

bool GuessListView::ContainsGuess(const char* text) const
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (strcmp(GuessAt(i), text) == 0)
			return true;
	}
	return false;
}

void GuessListView::RemoveAllGuesses()
{
	while (!IsEmpty())
		delete RemoveItem(int32(0));
}

void GuessListView::ClearGuesses()
{
	BAutolock lock(Window());
	RemoveAllGuesses();
}

void GuessListView::AddGuess(const char* text)
{
	AddItem(new BStringItem(text));
}

const char* GuessListView::GuessAt(int32 index) const
{
	auto* item = static_cast<BStringItem*>(ItemAt(index));
	return item != nullptr ? item->Text() : "";
}

void GuessListView::offerGuess(GuessBuffer& guess, bool allCaps)
{
	const uint16 generatorFlag = capitalFlag;
	capitalFlag = rowCapitalFlag;
	const bool listed = ShapeGuess(guess, allCaps);
	capitalFlag = generatorFlag;
	if (!listed)
		return;
	const std::string row = ViewText(guess.String());
	BAutolock lock(Window());
	if (ContainsGuess(row.c_str()))
		return;
	AddGuess(row.c_str());
	guessListHasRows = true;
}

void GuessListView::SuggestionsStarting()
{
	guessListHasRows = false;
}

namespace {

GuessListView* ListOf(BWindow* window)
{
	auto* list = dynamic_cast<GuessListView*>(window->FindView("GuessListView"));
	assert(list != nullptr && "listView != (GuessListView*)NULL");
	return list;
}

BTextView* ReplaceTextOf(BWindow* window)
{
	return dynamic_cast<BTextView*>(window->FindView("ReplaceText"));
}

} // namespace

int32 fillGuessList(BWindow* window, const char* word)
{
	GuessListView* list = ListOf(window);
	if (list == nullptr)
		return 0;
	while (*word == ' ')
		word++;
	if (guessListHasRows) {
		list->ClearGuesses();
		guessListHasRows = false;
	}
	guessListFilled = true;
	list->rowCapitalFlag = capitalFlag;
	if (SearchGuesses(word, *list) < 0)
		return -1;
	if (!guessListHasRows && guessListFilled) {
		guessListFilled = false;
		list->ClearGuesses();
		PostDictLookup(word, 0);
	}
	return 0;
}

void fillGuessesForLayout(BWindow* window)
{
	GuessListView* list = ListOf(window);
	BTextView* replace = ReplaceTextOf(window);
	auto* question = dynamic_cast<BStringView*>(window->FindView("ErrorText"));
	if (list == nullptr || replace == nullptr || question == nullptr)
		return;
	guessListFilled = true;
	// A pattern typed into "Replace With" is searched in place of the word.
	WordText word;
	WordText typed;
	if (EngineText(replace->Text(), &typed) && typed.Length() > 1 && FirstWildcard(typed.String()) >= 0)
		word = typed;
	else
		EngineText(question->Text(), &word);
	fillGuessList(window, word.String());
	if (list->CountItems() > 0) {
		WordText first;
		EngineText(list->GuessAt(0), &first);
		if (capitalFlag != 0 && !first.IsEmpty())
			first.SetAt(0, char(ToUpperByte(uint8(first.At(0)))));
		replace->SetText(ViewText(first.String()).c_str());
		// Row 0 is selected without its notice: "Replace With" holds the
		// guess already, and a notice handled after keys the user typed
		// meanwhile would overwrite them.
		BMessage* notice = list->SelectionMessage() != nullptr ? new BMessage(*list->SelectionMessage()) : nullptr;
		list->SetSelectionMessage(nullptr);
		list->Select(0);
		list->SetSelectionMessage(notice);
	}
	replace->MakeFocus(true);
	replace->SelectAll();
}
