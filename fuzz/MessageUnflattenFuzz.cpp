// Unflattens arbitrary bytes as a message. Whatever is accepted must flatten
// again, and that flattening must read back to the same bytes.

#include <cstdlib>
#include <string>

#include "kit/app/Message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage message;
	if (message.Unflatten(reinterpret_cast<const char*>(data), size) != B_OK)
		return 0;

	std::string first;
	if (message.Flatten(&first) != B_OK || ssize_t(first.size()) != message.FlattenedSize())
		abort();
	BMessage again;
	if (again.Unflatten(first.data(), first.size()) != B_OK)
		abort();
	std::string second;
	if (again.Flatten(&second) != B_OK || second != first)
		abort();

	// Walk everything the accepted message offers.
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 j = 0; j < count; j++) {
			const void* item;
			ssize_t itemSize;
			if (message.FindData(name, type, j, &item, &itemSize) != B_OK)
				abort();
			if (type == B_MESSAGE_TYPE) {
				BMessage nested;
				if (message.FindMessage(name, j, &nested) != B_OK)
					abort();
			}
		}
	}
	BMessage specifier;
	int32 index;
	message.GetCurrentSpecifier(&index, &specifier);
	return 0;
}
