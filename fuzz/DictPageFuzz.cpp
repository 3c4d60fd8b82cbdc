// Decodes arbitrary bytes as one dictionary page (two bytes of pageUsed,
// then the word stream) and encodes the result again.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dictionary/CharacterTables.h"
#include "dictionary/DictFormat.h"
#include "dictionary/DictMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static bool ready = (SetupCharacterTables(1), true);
	(void)ready;
	RawPage page = {};
	if (size >= 2)
		page.pageUsed = uint16((data[0] << 8) | data[1]);
	size_t stream = size > 2 ? size - 2 : 0;
	if (stream > sizeof(page.stream))
		stream = sizeof(page.stream);
	if (stream > 0)
		memcpy(page.stream, data + 2, stream);
	char* text = nullptr;
	int32 capacity = 0;
	int32 length = 0;
	DecodePage(page, text, capacity, length);
	RawPage again;
	EncodePage(text, length, &again);
	FreeBlock(text);
	return 0;
}
