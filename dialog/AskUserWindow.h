#pragma once

// AskUserWindow: the spelling dialog, the program's main window. It shows
// the questioned word, the kind of problem, the word in its context, the
// replacement field, the guess list or the dictionary view, and the seven
// decision buttons; its menu bar holds the File, Dictionaries and Info
// menus. Views are reached by name through the lookups below, never through
// stored pointers.
//
// Threads and locks, for the whole dialog:
// - Every handler runs on the window's thread with the window locked. The
//   handlers that use the dictionary store (Skip and Replace through the
//   Skip All / Replace All list, Add Word, the guess filling, the dictionary
//   listing, Delete Word) take DictStoreLock inside that: the window's lock
//   first, then the store's.
// - The application's thread runs the check run and holds DictStoreLock for
//   each of its steps. It never takes this window's lock: the presentation
//   of a problem (ShowProblemInDialog, installed as the run's show hook) and
//   showContext only post messages, and PostMessage never waits for the
//   lock. So DictStoreLock is never held while this window's lock is awaited
//   (the status window's close is the one wait under it: app/StatusWindow.h),
//   and the two locks are only ever taken in the order window, then store.
// - A decision reaches the run through checkRun: the handler stores the
//   chosen replacement, then clears waitingForUser as its last change. A
//   decision counts only for a problem the window has shown and not yet
//   answered, so a second click that arrives before the next problem is on
//   screen cannot answer that problem unseen.

#include <memory>

#include "checking/CheckRun.h"
#include "kit/interface/Window.h"

class BButton;
class BFilePanel;
class BMenuItem;
class BRadioButton;
class BStringView;
class ContextView;
class DictView;
class ErrorTextView;
class GuessListView;
class ReplaceTextView;
struct ProblemDecision;

class AskUserWindow : public BWindow {
public:
	AskUserWindow();
	~AskUserWindow() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	void FrameResized(float newWidth, float newHeight) override;
	void MenusBeginning() override;

	// Views by name.
	ContextView* ContextText() const;
	ErrorTextView* ErrorText() const;
	BStringView* ErrorType() const;
	ReplaceTextView* ReplaceText() const;
	BRadioButton* GuessButton() const;
	BButton* AddWordButton() const;
	BButton* DelWordButton() const;
	BRadioButton* DictButton() const;
	BButton* SkipButton() const;
	BButton* DoneButton() const;
	BButton* SkipAllButton() const;
	BButton* ReplaceAllButton() const;
	BButton* ReplaceButton() const;
	GuessListView* GuessList() const;
	DictView* DictionaryView() const;

	// Shows the context of the presented problem: `text` is the block (Mac
	// Roman), [start, end) the questioned text in it. Any thread: it posts
	// to the dialog the application knows.
	static void showContext(int32 start, int32 end, const char* text);

	// The context area out of view (the window shortened) and back. With
	// the window locked.
	void HideContextArea();
	void ShowContextArea();
	bool ContextHidden() const { return contextHidden; }
	int32 FullHeight() const { return fullHeight; }
	bool AwaitingDecision() const { return awaitingDecision; }

private:
	void BuildMenus();
	void BuildViews();

	void HandleSkip();
	void HandleReplace();
	void HandleAddWord();
	void HandleDeleteWord();
	void HandleGuessSelected(BMessage* message);
	void HandleDictSelected(BMessage* message);
	void HandleReplaceEdited();
	void HandleProblemType(BMessage* message);
	void HandleShowContext(BMessage* message);
	void HandleSetQuestion(BMessage* message);
	void HandleOpenURL(BMessage* message);
	void EnableDecisions();
	void ResetDialog();
	void ShowDictionaryLayout();
	void ShowGuessesLayout();
	void CheckTextFile();

	// The questioned word (Mac Roman), from "ErrorText".
	WordText QuestionedWord() const;
	void FocusEmptyReplacement();
	void FocusReplacement(const char* utf8);
	// The guess list's rows go once a decision is made for its word.
	void ForgetGuesses();
	// The run goes on with the decision made (the last change of a handler).
	void DecisionMade();

	std::unique_ptr<BFilePanel> openPanel;
	bool ignoreNextResize = false;
	bool awaitingDecision = false;
	BMenuItem* checkClipboardItem = nullptr;

	bool contextHidden = false;
	int32 fullHeight = 0;
	// A problem is on screen and has not been answered.
	bool problemShown = false;
	// The presented problem's prepared correction (Mac Roman), shown as the
	// dictionary view's only row in place of the words around the question.
	bool hasCorrection = false;
	WordText correction;
};

// The check run's show hook: puts a problem on the spelling dialog. Called
// on the application's thread with DictStoreLock held; only posts.
void ShowProblemInDialog(const ProblemDecision& decision);
