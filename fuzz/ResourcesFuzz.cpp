// Feeds arbitrary bytes to the resource reader as an executable image and
// reads every resource it lists, the way BResources does over a file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/storage/ResourceArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	MemoryResourceSource source(data, size);
	ResourceArchive archive;
	if (archive.SetTo(source) != B_OK)
		return 0;
	std::vector<uint8_t> buffer;
	for (int32 i = 0; i < archive.CountEntries(); i++) {
		const ResourceEntry* entry = archive.EntryAt(i);
		if (entry == nullptr || entry->size > size)
			__builtin_trap(); // an entry must lie within the image
		buffer.resize(size_t(entry->size) + 1);
		ssize_t read = ResourceArchive::ReadData(source, *entry, 0, buffer.data(), buffer.size());
		if (read != ssize_t(entry->size))
			__builtin_trap();
		archive.Find(entry->type, entry->id);
		archive.Find(entry->type, entry->name.c_str());
	}
	return 0;
}
