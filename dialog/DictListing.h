#pragma once

// The dictionary lookup behind the dictionary view: every list the view
// shows comes from one request, MSG_DICT_LOOKUP with "str" and "wild",
// which the spelling dialog hands to listDictionaryAt. "str" is one of
//
//   word     the words around `word`: from the word itself when it is
//            stored, else from whichever neighbour shares the longer
//            beginning with it (letter case ignored; the earlier on a tie);
//   "<"  ">" one word back or forward from the first shown word ("<word",
//            ">word": from `word`), across pages; nothing at either end of
//            the dictionary;
//   "-word"  delete `word`, then list from the word that followed it ("- ",
//            a dash and one space, is only a lookup of a space);
//   pattern  a word with "?", "*" or 0xC0 (see PatternSearch.h), longer
//            than one byte: the list starts with the first word that
//            matches, or shows the words around the pattern when none does.
//
// Texts are Mac Roman, the engine's bytes.
//
// Threads and locks. The order is: a window's lock, then DictStoreLock;
// DictStoreLock is never held while waiting for a window's lock. The
// listing reads the dictionary under DictStoreLock into a DictListing (the
// rows and the scroll values), releases it, and only then locks the dialog
// window to fill the view. The dialog-wide values below belong to the
// dialog window: they are read and written on its thread, or with its lock
// held.

#include <string>

#include "dialog/DictList.h"
#include "kit/support/SupportDefs.h"

class BMessage;
class DictView;

// Where the first shown word stands, as the view's scroll bars show it.
struct DictScrollValues {
	int16 wordsInPageValue = 0; // words of its page, minus one
	int16 firstShownIndex = 0; // its index in its page, 0 for the first word
	int16 currentPageNumber = 0; // the master index entry of its page
	int16 lastEntry = 0; // the master index's last entry number
};

// Dialog-wide values.
extern int16 dictRowCount; // rows of the dictionary list, set by the dialog
extern DictRowText firstShownWord; // first word of the list last shown
extern bool stepAtLimit; // the last step found no word to step to
extern DictScrollValues dictScroll; // of firstShownWord

// One request's result, read from the dictionary.
struct DictListing {
	// False: the view keeps what it shows (an empty dictionary, nothing at
	// or after the place asked for, or a step at either end).
	bool changed = false;
	bool atLimit = false; // a step at either end of the dictionary
	std::string text; // the rows, each followed by a newline
	DictRowText firstShownWord;
	DictScrollValues scroll;
	// A step moved the words by this many rows (+1 back, -1 forward); the
	// selection moves with them.
	int32 selectionShift = 0;
};

// Reads the list for `str` (see above) with `rows` rows; `reference` is the
// first shown word, from which a bare "<" or ">" steps. Deletes for "-word".
// Takes DictStoreLock; touches no window.
DictListing BuildDictListing(const char* str, int32 rows, const char* reference);

// The request: builds the list for `str` with dictRowCount rows and, when
// `wild` is 0, shows it in the dialog's DictView. A non-zero `wild` only
// reads (the dictionary is still changed by "-word"). Window thread, or any
// thread that holds neither DictStoreLock nor the window's lock.
void listDictionaryAt(const char* str, int16 wild);

// MSG_DICT_LOOKUP: listDictionaryAt when both "str" and "wild" are there.
void HandleDictLookup(BMessage* message);

// Posts MSG_DICT_LOOKUP to the window of the dialog's DictView; nothing when
// there is none. Any thread, any locks held.
void PostDictLookup(const char* str, int16 wild);

// The scroll bars' requests (window thread). The word at `index` of the page
// that holds `word` (limited to the page's words), and the first word of
// master index entry `page` (limited to the entries); each is posted as a
// lookup unless the guess list is filled.
void requestWordAtIndex(const char* word, int32 index);
void requestPage(int32 page);

// The dialog's DictView, where requests are posted and shown. DictView
// registers itself when attached to a window and leaves when detached.
void SetDictLookupView(DictView* view);
void ClearDictLookupView(DictView* view);
