#include "checking/DecisionList.h"

#include <cstring>
#include <string>

#include "checking/OptionFlags.h"
#include "checking/ProblemPresenter.h"
#include "checking/WordItem.h"
#include "dictionary/DictMemory.h"
#include "dictionary/DictStore.h"
#include "dictionary/StorageErrors.h"
#include "kit/app/ProgramAlert.h"

uint16 decisionListFull = 0;

namespace {

constexpr int32 kListStep = 100;
constexpr int32 kListLimit = 0x7FFF;
constexpr uint8 kEndMark = 0xFF;
constexpr char kSkipType = 's';
constexpr char kReplaceType = 'r';
constexpr char kReplaceWordType = 'n';
constexpr char kReplacementMark = 0x01;

char* sList = nullptr;
int32 sUsed = 0; // bytes in use, byte 0 included
int32 sSize = 0; // bytes allocated

// One entry found while walking the list.
struct Entry {
	int32 start = 0; // the type byte
	int32 end = 0; // the byte after the entry
	const char* word = nullptr;
	const char* replacement = nullptr; // replace entries only
};

// The entry at `start` (a type byte inside the used bytes).
Entry EntryAt(int32 start)
{
	Entry entry;
	entry.start = start;
	entry.word = sList + start + 1;
	const int32 wordLength = int32(strlen(entry.word));
	int32 p = start + 1 + wordLength + 1;
	if (sList[start] == kReplaceType && p < sUsed && sList[p] == kReplaceWordType) {
		// The word again, then the mark: its place is known from the word.
		int32 mark = p + 1 + wordLength;
		if (mark < sUsed && sList[mark] == kReplacementMark) {
			entry.replacement = sList + mark + 1;
			p = mark + 1 + int32(strlen(entry.replacement)) + 1;
		}
	}
	entry.end = p < sUsed ? p : sUsed;
	return entry;
}

// The entry holding `word`, or (not found) the place where it belongs.
// Entries are walked in order; DictCompare is 0 only for equal bytes, so the
// result does not depend on the order being consistent.
bool FindEntry(const char* word, Entry* found, int32* insertAt)
{
	*insertAt = sUsed;
	bool placed = false;
	for (int32 p = 1; p < sUsed;) {
		Entry entry = EntryAt(p);
		int16 order = DictCompare(word, entry.word);
		if (order == 0) {
			*found = entry;
			*insertAt = p;
			return true;
		}
		if (order < 0 && !placed) {
			*insertAt = p;
			placed = true;
		}
		p = entry.end;
	}
	return false;
}

void ReportFull()
{
	decisionListFull = 1;
	ShowAlert("Not enough memory to globally skip or replace any more words ");
}

// Makes room for `length` more bytes and the end mark.
bool MakeRoom(int32 length)
{
	if (sUsed + length >= kListLimit) {
		ReportFull();
		return false;
	}
	if (sUsed + length + 1 <= sSize)
		return true;
	int32 needed = sUsed + length + 1 - sSize;
	int32 delta = (needed + kListStep - 1) / kListStep * kListStep;
	if (!GrowBlock(sList, sSize, delta)) {
		ReportFull();
		return false;
	}
	return true;
}

// `entry` holds the entry's bytes, `length` of them.
void InsertEntry(const char* word, const char* entry, int32 length)
{
	if (sList == nullptr)
		return;
	Entry existing;
	int32 insertAt;
	if (FindEntry(word, &existing, &insertAt))
		return;
	if (!MakeRoom(length))
		return;
	memmove(sList + insertAt + length, sList + insertAt, size_t(sUsed - insertAt) + 1);
	memcpy(sList + insertAt, entry, size_t(length));
	sUsed += length;
	sList[sUsed] = char(kEndMark);
}

bool RecordingRefused()
{
	const WordItem* item = presentedItem;
	if (item != nullptr && (item->kinds & (KIND_CAPITALIZE | KIND_TWO_SPACES)) != 0)
		return true;
	return decisionListFull != 0;
}

} // namespace

void CreateDecisionList()
{
	FreeDecisionList();
	decisionListFull = 0;
	if (!GrowBlock(sList, sSize, kListStep))
		FatalProblem(1802);
	sUsed = 1;
	sList[1] = char(kEndMark);
}

void EmptyDecisionList()
{
	if (sList == nullptr)
		return;
	memset(sList, 0, size_t(sUsed) + 1);
	sUsed = 1;
	sList[1] = char(kEndMark);
}

void FreeDecisionList()
{
	FreeBlock(sList);
	sSize = 0;
	sUsed = 0;
}

bool RecordSkip(const char* word)
{
	if (RecordingRefused() || !options.QuickSkip || word == nullptr || word[0] == '\0')
		return true;
	size_t wordLength = strnlen(word, kListLimit);
	if (wordLength >= size_t(kListLimit)) {
		ReportFull();
		return true;
	}
	std::string entry;
	entry += kSkipType;
	entry.append(word, wordLength);
	entry += '\0';
	InsertEntry(word, entry.data(), int32(entry.size()));
	return true;
}

bool RecordReplace(const char* word, const char* replacement)
{
	if (RecordingRefused() || !options.QuickReplace || word == nullptr || word[0] == '\0')
		return true;
	if (replacement == nullptr)
		replacement = "";
	size_t wordLength = strnlen(word, kListLimit);
	size_t replacementLength = strnlen(replacement, kListLimit);
	if (2 * wordLength + replacementLength >= size_t(kListLimit)) {
		ReportFull();
		return true;
	}
	// The replacement ends at its NUL: a 0x01 in it would only be cut off
	// by the reader, never misread as another entry.
	std::string entry;
	entry += kReplaceType;
	entry.append(word, wordLength);
	entry += '\0';
	entry += kReplaceWordType;
	entry.append(word, wordLength);
	entry += kReplacementMark;
	entry.append(replacement, replacementLength);
	entry += '\0';
	InsertEntry(word, entry.data(), int32(entry.size()));
	return true;
}

bool SkipReplaceLookup(const char* question, const char** replacement)
{
	if (replacement != nullptr)
		*replacement = nullptr;
	if (sList == nullptr || question == nullptr)
		return false;
	Entry entry;
	int32 insertAt;
	if (!FindEntry(question, &entry, &insertAt))
		return false;
	char type = sList[entry.start];
	if (type == kSkipType)
		return true;
	if (type != kReplaceType)
		return false;
	if (replacement != nullptr)
		*replacement = entry.replacement != nullptr ? entry.replacement : "";
	return true;
}

int32 DecisionListUsed()
{
	return sUsed;
}
