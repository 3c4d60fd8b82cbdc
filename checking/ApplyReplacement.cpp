#include "checking/ApplyReplacement.h"

#include <cstring>

#include "checking/BlockText.h"
#include "checking/CheckRun.h"
#include "checking/ProblemPresenter.h"
#include "checking/WordItem.h"
#include "dictionary/DictMemory.h"
#include "dictionary/StorageErrors.h"

namespace {

client_replace_hook sClientReplace = nullptr;
client_replace_hook sBlockReplace = nullptr;

} // namespace

client_replace_hook SetClientReplaceHook(client_replace_hook hook)
{
	client_replace_hook previous = sClientReplace;
	sClientReplace = hook;
	return previous;
}

client_replace_hook SetBlockReplaceHook(client_replace_hook hook)
{
	client_replace_hook previous = sBlockReplace;
	sBlockReplace = hook;
	return previous;
}

void ApplyReplacement(const char* replacement, WordItem* item)
{
	if (replacement == nullptr || item == nullptr || currentBlockText == nullptr || item->text == nullptr)
		return;
	const int32 length = currentBlockLength;
	// The item must point into the current block; anything else is a stale
	// item whose replacement would land in the wrong text.
	if (item->text < currentBlockText || item->text > currentBlockText + length)
		return;
	const int32 position = int32(item->text - currentBlockText);
	int32 replaced = presentedSpan;
	if (replaced < 0 || replaced > length - position)
		replaced = length - position;
	const int32 replacementLength = int32(strlen(replacement));

	if (checkRun.source == SOURCE_TEXTPORT) {
		if (sClientReplace != nullptr)
			sClientReplace(position, replacement, replaced);
		return;
	}

	const int32 newLength = length + replacementLength - replaced;
	char* text = nullptr;
	int32 size = 0;
	if (!GrowBlock(text, size, newLength + 1))
		FatalProblem(5);
	memcpy(text, currentBlockText, size_t(position));
	memcpy(text + position, replacement, size_t(replacementLength));
	memcpy(text + position + replacementLength, currentBlockText + position + replaced,
		size_t(length - position - replaced));
	text[newLength] = '\0';
	if (sBlockReplace != nullptr)
		sBlockReplace(position, replacement, replaced);
	FreeBlock(currentBlockText);
	currentBlockText = text;
	currentBlockLength = newLength;
	// The item now points at the replacement.
	item->text = text + position;
}
