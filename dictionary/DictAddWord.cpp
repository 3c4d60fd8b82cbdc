#include "dictionary/DictStore.h"

// Adding and deleting words in the current page, writing the page back
// (repairing its key and splitting it when it no longer fits), saving and
// closing.

#include <cstring>
#include <string>

#include "dictionary/CharacterTables.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictMemory.h"
#include "dictionary/DictStoreInternal.h"
#include "dictionary/StorageErrors.h"
#include "kit/app/ProgramAlert.h"

namespace {

constexpr size_t kMaxAddedWord = 50;
constexpr const char* kLockedText = "Dictionary is locked, can't add words.";

// The key of the page last emptied by a deletion, so that a walk can still
// find the page after it.
std::string sEmptiedKey;

bool IsStorableByte(uint8 b)
{
	if (b < 0x80)
		return true;
	return (b >= 0x80 && b <= 0x9F) || b == 0xA7 || b == 0xAE || b == 0xAF || b == 0xBE || b == 0xBF || b == 0xCA
		|| (b >= 0xCB && b <= 0xCF) || b == 0xD5;
}

// Inserts the word's key at its place in key order (no check for an equal key).
void InsertKeySorted(const char* word)
{
	if (gDict.keyAreaEnd == 0) {
		InsertKeyAt(word, 1);
		return;
	}
	bool exact;
	int32 z = FindKey(word, &exact);
	bool before = DictCompare(word, reinterpret_cast<const char*>(gDict.KeyArea()) + z + 3) < 0;
	InsertKeyAt(word, before ? z + 1 : EntryEnd(z) + 1);
}

// Makes the key of the current page its first word: the entry naming the
// page is replaced, keeping its page. A page that no entry names gets a
// new entry, and becomes that entry's page.
void RepairKey()
{
	const char* first = DictPageText + 1;
	bool exact;
	int32 z = FindKey(first, &exact);
	if (exact && EntryPageAt(z) == gDict.currentPage)
		return;
	// The page's own entry decides, by its key's bytes, not what a search
	// for the first word happens to find.
	int32 entry = FindEntryOfPage(gDict.currentPage);
	if (entry >= 0 && strcmp(reinterpret_cast<const char*>(gDict.KeyArea()) + entry + 3, first) == 0)
		return;
	if (entry >= 0) {
		RemoveKey(entry);
		InsertKeySorted(first);
	} else {
		gDict.currentPage = int16(EnsureKey(first));
	}
	if (gDict.indexDirty)
		WriteIndex();
}

int16 CountWords(const char* text, int32 length)
{
	int16 words = 0;
	for (int32 i = 1; i < length; i++) {
		if (text[i] == 0)
			words++;
	}
	return words;
}

void DropEmptyPage()
{
	Normalise();
	gDict.lastPage--;
	gDict.pageMapSize = (gDict.lastPage + 1) * 2;
	gDict.indexDirty = true;
}

void WriteBackCurrentPage()
{
	if (gDict.currentPage < 0)
		return;
	if (DictPageLength <= 1) {
		DropEmptyPage();
		return;
	}
	bool split = false;
	for (;;) {
		RepairKey();
		int32 notFitting = EncodePage(DictPageText, DictPageLength, &CurrentRawPage());
		if (notFitting == 0) {
			WritePage(gDict.currentPage, gDict.rawPage);
			break;
		}
		int32 length = DictPageLength;
		int32 middle = notFitting / 2;
		while (middle > 0 && DictPageText[middle] != 0)
			middle--;
		if (middle == 0 || EncodePage(DictPageText, middle + 1, &gDict.rawPage) != 0)
			UnexpectedError(20, int16(middle));
		WritePage(gDict.currentPage, gDict.rawPage);
		OwnPageText();
		memmove(DictPageText, DictPageText + middle, size_t(length - middle));
		PageTextChanged();
		DictPageLength = length - middle;
		DictWordsInPage = CountWords(DictPageText, DictPageLength);
		gDict.currentPage = int16(EnsureKey(DictPageText + 1));
		split = true;
	}
	if (split)
		Normalise();
}

} // namespace

bool DictIsLocked()
{
	return gDict.locked;
}

void DictMarkLocked()
{
	gDict.locked = true;
}

void DictFlushPage()
{
	while (DictPageDirty) {
		DictPageDirty = false;
		WriteBackCurrentPage();
	}
}

void SavePending()
{
	if (!gDict.open)
		return;
	if (gDict.indexDirty)
		WriteIndex();
	DictFlushPage();
	if (gDict.indexDirty)
		WriteIndex();
	CommitDictFile();
}

void DictSave()
{
	if (DictRunHasFinishedOnce())
		return;
	SavePending();
}

bool DictHasUnsavedChanges()
{
	return gDict.open && (DictPageDirty || gDict.indexDirty || gDict.file.HasChanges());
}

void DictClose()
{
	if (gDict.open)
		SavePending();
	ReleaseDictionary();
}

void DictAddWord(const char* text)
{
	if (!gDict.open || text == nullptr)
		return;
	if (gDict.locked) {
		ShowAlert(kLockedText);
		return;
	}
	std::string copy(text);
	if (copy.size() > kMaxAddedWord) {
		ShowAlert((copy + " is too long; shortening it.").c_str());
		copy.resize(kMaxAddedWord);
	}
	DictInsertWord(copy.c_str());
}

void DictInsertWord(const char* text)
{
	if (!gDict.open || text == nullptr || text[0] == 0)
		return;
	std::string word(text);
	for (char& c : word) {
		if (uint8(c) == 0xD5)
			c = 0x27;
	}
	int32 pos;
	if (DictLookup(word.c_str(), pos))
		return;
	for (char c : word) {
		if (!IsStorableByte(uint8(c))) {
			word[0] = char(ToUpperByte(uint8(word[0])));
			ShowAlert((word + " cannot be added to the dictionary. Use Skip.").c_str());
			return;
		}
	}
	if (DictLookup(word.c_str(), pos))
		return;
	DictPageDirty = true;
	gDict.indexDirty = true;

	int32 offset = 1;
	if (DictPageLength > 1 && !(pos == 1 && DictCompare(word.c_str(), DictPageText + 1) < 0))
		offset = pos + int32(strlen(DictPageText + pos)) + 1;
	int32 length = int32(word.size()) + 1;
	OwnPageText();
	if (DictPageLength + length + 10 >= gDict.pageCapacity) {
		if (!GrowPageText(500))
			FatalProblem(816);
	}
	if (offset < DictPageLength)
		ShiftUp(DictPageText, uint16(offset), uint16(length), uint16(DictPageLength - 1));
	memcpy(DictPageText + offset, word.c_str(), size_t(length));
	PageTextChanged();
	DictPageLength += length;
	gDict.wordCount++;
	DictWordsInPage++;
}

void DictDeleteWord(const char* word, int32 pos)
{
	if (!gDict.open || word == nullptr)
		return;
	if (gDict.locked) {
		ShowAlert(kLockedText);
		return;
	}
	if (gDict.currentPage < 0 || pos < 1 || pos >= DictPageLength || strcmp(DictPageText + pos, word) != 0)
		return;
	if (DictWordsInPage <= 1 && gDict.lastEntry == 0) {
		ShowAlert("The last word of the dictionary cannot be deleted.");
		return;
	}
	int32 length = int32(strlen(word)) + 1;
	std::string removed(word);
	OwnPageText();
	memmove(DictPageText + pos, DictPageText + pos + length, size_t(DictPageLength - pos - length));
	PageTextChanged();
	DictPageLength -= length;
	DictWordsInPage--;
	DictPageDirty = true;

	int32 entry = FindEntryOfPage(gDict.currentPage);
	if (DictPageLength <= 1) {
		if (entry >= 0)
			RemoveKey(entry);
		sEmptiedKey = removed;
	} else if (pos == 1 && entry >= 0) {
		RemoveKey(entry);
		InsertKeySorted(DictPageText + 1);
	}
}

const char* DictEmptiedPageKey()
{
	return sEmptiedKey.c_str();
}
