// STAND-IN for word extraction: every block is kept and gives no items.

#include "checking/WordExtraction.h"

#include <cstdlib>

#include "dictionary/DictHooks.h"
#include "dictionary/DictMemory.h"
#include "dictionary/DictStore.h"
#include "dictionary/StorageErrors.h"

WordItem* itemTable = nullptr;
int16 itemCount = 0;
int16 itemCapacity = 0;

char** keptBlocks = nullptr;
int32 keptBlockCount = 0;
int32 keptBlockCapacity = 0;

uint8 readingChunk = 0;

namespace {

bool KeepBlock(char* text)
{
	if (keptBlockCount == keptBlockCapacity) {
		int32 capacity = keptBlockCapacity + 100;
		void* grown = std::realloc(keptBlocks, sizeof(char*) * size_t(capacity));
		if (grown == nullptr)
			return false;
		keptBlocks = static_cast<char**>(grown);
		keptBlockCapacity = capacity;
	}
	keptBlocks[keptBlockCount++] = text;
	return true;
}

} // namespace

bool ExtractBlockWords(char* text, int16)
{
	if (text == nullptr)
		return true;
	if (!KeepBlock(text)) {
		FreeBlock(text);
		return false;
	}
	return true;
}

void ReleaseKeptBlocks()
{
	for (int32 i = 0; i < keptBlockCount; i++)
		FreeBlock(keptBlocks[i]);
	keptBlockCount = 0;
}

void ReleaseItemTable()
{
	ReleaseKeptBlocks();
	std::free(keptBlocks);
	keptBlocks = nullptr;
	keptBlockCapacity = 0;
	std::free(itemTable);
	itemTable = nullptr;
	itemCount = 0;
	itemCapacity = 0;
}
