#include "dialog/DictListing.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "dialog/DialogMessages.h"
#include "dialog/DictView.h"
#include "dialog/GuessListState.h"
#include "dictionary/CharacterTables.h"
#include "dictionary/DictStore.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Window.h"
#include "kit/support/Autolock.h"
#include "suggestions/GuessSink.h"
#include "suggestions/PatternSearch.h"

int16 dictRowCount = 0;
DictRowText firstShownWord;
bool stepAtLimit = false;
DictScrollValues dictScroll;

namespace {

// The registered view: the view itself (to show) and its window (to post
// to). Messengers, so a view or window that is gone is never touched.
std::mutex sTargetLock;
BMessenger sViewMessenger;
BMessenger sWindowMessenger;

// Everything below runs with DictStoreLock held.

const char* WordAt(int32 pos)
{
	return DictPageText + pos;
}

// The offset of the word after the one at `pos` in the current page, or -1.
int32 NextInPage(int32 pos)
{
	int32 next = pos + int32(strlen(WordAt(pos))) + 1;
	return next < DictPageLength ? next : -1;
}

// The offset of the word before the one at `pos` (pos > 1).
int32 PreviousInPage(int32 pos)
{
	int32 start = pos - 1; // the 0 byte that ends the previous word
	while (start > 1 && DictPageText[start - 1] != '\0')
		start--;
	return start;
}

// The offset of the current page's last word (the page holds one).
int32 LastInPage()
{
	return PreviousInPage(DictPageLength);
}

// The word a step from `reference` reaches, into `w`; false at either end
// of the dictionary (`w` is then the reference).
bool Step(bool back, const char* reference, DictRowText& w)
{
	DictRowText key(reference);
	w = key;
	int32 pos;
	DictLookup(key.String(), pos);
	if (DictPageLength <= 1)
		return false;
	int16 entry = DictFindEntry(key.String());
	if (back) {
		if (pos > 1) {
			w.Assign(WordAt(PreviousInPage(pos)));
			return true;
		}
		if (entry <= 0)
			return false;
		DictRowText previousKey(DictEntryKey(int16(entry - 1)));
		DictLookup(previousKey.String(), pos);
		if (DictPageLength <= 1)
			return false;
		w.Assign(WordAt(LastInPage()));
		return true;
	}
	int32 next = NextInPage(pos);
	if (next > 0) {
		w.Assign(WordAt(next));
		return true;
	}
	if (entry >= DictLastEntry())
		return false;
	w.Assign(DictEntryKey(int16(entry + 1)));
	return true;
}

bool HasWildcard(const char* word)
{
	if (strlen(word) <= 1)
		return false;
	for (const char* c = word; *c != '\0'; c++) {
		if (*c == '?' || *c == '*' || uint8(*c) == kPatternVowelByte)
			return true;
	}
	return false;
}

// Keeps the first word a wildcard search offers.
class FirstMatch : public GuessSink {
public:
	void offerGuess(GuessBuffer& guess, bool) override
	{
		if (!found) {
			word.Assign(guess.String());
			found = true;
		}
	}

	bool found = false;
	DictRowText word;
};

int32 FirstWildcard(const char* word)
{
	return int32(strcspn(word, "?*\xC0"));
}

// Leading bytes `line` shares with `word`, both lowercased.
size_t SharedBeginning(const char* word, const std::string& line)
{
	size_t n = 0;
	while (word[n] != '\0' && n < line.size() && ToLowerByte(uint8(word[n])) == ToLowerByte(uint8(line[n])))
		n++;
	return n;
}

// Where `word` (a stored word) stands for the scroll bars.
DictScrollValues ScrollValuesOf(const char* word)
{
	DictScrollValues values;
	DictRowText key(word);
	int32 pos;
	DictLookup(key.String(), pos);
	int16 before = 0;
	for (int32 i = 1; i < pos && i < DictPageLength; i++)
		before += DictPageText[i] == '\0' ? 1 : 0;
	values.firstShownIndex = before;
	values.wordsInPageValue = int16(std::max(0, DictWordsInPage - 1));
	values.lastEntry = std::max(int16(0), DictLastEntry());
	values.currentPageNumber = std::min(DictFindEntry(key.String()), values.lastEntry);
	return values;
}

// Steps 4 and 5 of a listing: the words from the place of `w`.
bool ListFrom(DictRowText w, bool deletion, int32 rows, DictListing& listing)
{
	std::vector<std::string> lines;
	bool found = false;
	// A page written back while the list is read may move words; the list is
	// read again then. Writing back clears the page's changes, so a second
	// pass finds nothing more to write; the bound is a safety net.
	for (int pass = 0; pass < 4; pass++) {
		int32 pos;
		found = DictLookup(w.String(), pos);
		bool deleted = false;
		if (deletion && found) {
			DictDeleteWord(w.String(), pos);
			deleted = DictPageLength <= 1 || pos >= DictPageLength || strcmp(WordAt(pos), w.String()) != 0;
		}
		bool dirty = DictPageDirty;
		DictWalkReset();
		pos = DictWalk(pos);
		if (pos <= 0) {
			if (!deleted)
				return false;
			// Nothing followed the deleted word: the words before it.
			deletion = false;
			continue;
		}
		lines.clear();
		for (int32 k = 0; k <= rows && pos > 0; k++) {
			lines.emplace_back(WordAt(pos));
			pos = DictWalk(pos + int32(lines.back().size()) + 1);
		}
		if (DictPageDirty == dirty)
			break;
		if (deleted) {
			// Read again from the word that followed the deleted one.
			w.Assign(lines.front().c_str());
			deletion = false;
		}
	}
	if (lines.empty())
		return false;
	if (!found && lines.size() >= 2 && SharedBeginning(w.String(), lines[0]) < SharedBeginning(w.String(), lines[1]))
		lines.erase(lines.begin());
	if (int32(lines.size()) > rows)
		lines.resize(size_t(rows));
	if (lines.empty())
		return false;
	listing.changed = true;
	listing.firstShownWord.Assign(lines.front().c_str());
	listing.scroll = ScrollValuesOf(lines.front().c_str());
	for (const std::string& line : lines)
		listing.text += line + "\n";
	return true;
}

BMessenger RegisteredView()
{
	std::lock_guard<std::mutex> lock(sTargetLock);
	return sViewMessenger;
}

BMessenger RegisteredWindow()
{
	std::lock_guard<std::mutex> lock(sTargetLock);
	return sWindowMessenger;
}

// Holds the lock of the registered view's window (re-entrant for its own
// thread) and finds the view; nothing when it is gone.
class ViewLock {
public:
	ViewLock() : fMessenger(RegisteredView())
	{
		if (fMessenger.LockTarget())
			fView = dynamic_cast<DictView*>(fMessenger.Target(&fLooper));
	}
	~ViewLock()
	{
		if (fLooper != nullptr)
			fLooper->Unlock();
	}
	ViewLock(const ViewLock&) = delete;
	ViewLock& operator=(const ViewLock&) = delete;

	DictView* View() const { return fView; }

private:
	BMessenger fMessenger;
	BLooper* fLooper = nullptr;
	DictView* fView = nullptr;
};

} // namespace

DictListing BuildDictListing(const char* str, int32 rows, const char* reference)
{
	DictListing listing;
	if (str == nullptr || rows <= 0)
		return listing;
	while (*str == ' ')
		str++;
	DictRowText w(str);

	BAutolock lock(DictStoreLock);
	if (!DictIsOpen())
		return listing;
	bool deletion = false;
	if (w.At(0) == '-') {
		w.Assign(str + 1);
		deletion = strcmp(w.String(), " ") != 0;
	} else if (w.At(0) == '<' || w.At(0) == '>') {
		bool back = w.At(0) == '<';
		const char* from = w.Length() > 1 ? str + 1 : reference;
		if (!Step(back, from != nullptr ? from : "", w)) {
			listing.atLimit = true;
			return listing;
		}
		listing.selectionShift = back ? 1 : -1;
	} else if (HasWildcard(w.String())) {
		FirstMatch match;
		PatternSearch(w.String(), FirstWildcard(w.String()), match, GUESS_AS_STORED);
		if (match.found)
			w = match.word;
	}
	ListFrom(w, deletion, rows, listing);
	if (!listing.changed)
		listing.selectionShift = 0;
	return listing;
}

void listDictionaryAt(const char* str, int16 wild)
{
	DictRowText reference;
	int32 rows = 0;
	{
		ViewLock lock;
		if (lock.View() == nullptr)
			return;
		reference = firstShownWord;
		rows = dictRowCount;
	}
	DictListing listing = BuildDictListing(str, rows, reference.String());
	if (wild != 0)
		return;
	ViewLock lock;
	DictView* view = lock.View();
	if (view == nullptr)
		return;
	stepAtLimit = listing.atLimit;
	if (!listing.changed) {
		// The bars may have moved ahead of a request that changed nothing.
		view->UpdateScrollBars();
		return;
	}
	firstShownWord = listing.firstShownWord;
	dictScroll = listing.scroll;
	view->SetContent(listing.text.c_str());
	if (listing.selectionShift != 0)
		view->List()->MoveSelection(listing.selectionShift);
}

void HandleDictLookup(BMessage* message)
{
	const char* str = nullptr;
	int16 wild = 0;
	if (message->FindString("str", &str) != B_OK || message->FindInt16("wild", &wild) != B_OK)
		return;
	listDictionaryAt(str, wild);
}

void PostDictLookup(const char* str, int16 wild)
{
	BMessage message(MSG_DICT_LOOKUP);
	message.AddString("str", str != nullptr ? str : "");
	message.AddInt16("wild", wild);
	RegisteredWindow().SendMessage(&message);
}

void requestWordAtIndex(const char* word, int32 index)
{
	DictRowText target;
	{
		BAutolock lock(DictStoreLock);
		if (!DictIsOpen())
			return;
		DictRowText key(word);
		int32 pos;
		DictLookup(key.String(), pos);
		if (DictPageLength <= 1)
			return;
		pos = 1;
		for (int32 k = 0; k < index; k++) {
			int32 next = NextInPage(pos);
			if (next < 0)
				break;
			pos = next;
		}
		target.Assign(WordAt(pos));
	}
	if (!guessListFilled)
		PostDictLookup(target.String(), 0);
}

void requestPage(int32 page)
{
	DictRowText target;
	{
		BAutolock lock(DictStoreLock);
		if (!DictIsOpen())
			return;
		int16 entry = int16(std::clamp(page, int32(0), int32(std::max(int16(0), DictLastEntry()))));
		const char* key = DictEntryKey(entry);
		if (key == nullptr)
			return;
		target.Assign(key);
	}
	if (!guessListFilled)
		PostDictLookup(target.String(), 0);
}

void SetDictLookupView(DictView* view)
{
	std::lock_guard<std::mutex> lock(sTargetLock);
	sViewMessenger = BMessenger(view);
	sWindowMessenger = BMessenger(nullptr, view->Window());
}

void ClearDictLookupView(DictView* view)
{
	std::lock_guard<std::mutex> lock(sTargetLock);
	BMessenger leaving(view);
	if (leaving == sViewMessenger) {
		sViewMessenger = BMessenger();
		sWindowMessenger = BMessenger();
	}
}
