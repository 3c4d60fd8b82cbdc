#pragma once

// GuessListView: the suggested replacements for the questioned word, one
// row each (UTF-8, as shown), in the order they were offered. A click puts
// a guess into "Replace With" (MSG_GUESS_SELECTED), a double click replaces
// at once (MSG_GUESS_INVOKED); both go to the window.
//
// The list is the sink of the suggestion generator and the wildcard search
// while the window fills it. Filling runs on the window's thread with the
// window locked and takes DictStoreLock inside the search, so the order is
// the window's lock, then the store's (see AskUserWindow.h).

#include "dialog/GuessListState.h"
#include "kit/interface/ListView.h"
#include "suggestions/GuessSink.h"

class BWindow;


class GuessListView : public BListView, public GuessSink {
public:
	GuessListView(BRect frame, const char* name);
	~GuessListView() override;

	void MouseDown(BPoint where) override;
	status_t Invoke(BMessage* message = nullptr) override;

	// Rows compare as the bytes they show.
	bool ContainsGuess(const char* text) const;
	void RemoveAllGuesses();
	// RemoveAllGuesses with the window locked; any thread.
	void ClearGuesses();
	void AddGuess(const char* text);
	const char* GuessAt(int32 index) const;

	// GuessSink: the guess rules (suggestions/GuessCollector.h), then a new
	// row unless one holds the same text.
	// The capital flag applies as it stood when the filling began: the
	// generator turns it off while its strategies run.
	void offerGuess(GuessBuffer& guess, bool allCaps) override;
	void SuggestionsStarting() override;

	// Set by fillGuessList from the capital flag.
	uint16 rowCapitalFlag = 0;
};

// Fills the list for `word` (Mac Roman): the wildcard search for a pattern,
// else the suggestion generator. When nothing is found the list is left
// empty, marked not filled, and the dictionary view is asked for the words
// around the word. 0, or -1 when the wildcard search failed.
int32 fillGuessList(BWindow* window, const char* word);

// The filling of the switch to the guesses layout: for the questioned word,
// or for the pattern typed into "Replace With" when it holds one; the first
// guess goes into "Replace With" and row 0 is selected; "Replace With" gets
// the focus, all selected.
void fillGuessesForLayout(BWindow* window);
