#pragma once

// Reads the resource archive that the build puts into an executable as
// the ELF section ".lxq_resources". The archive's layout is described in
// tools/rescomp/ResourceCompiler.cpp, which writes it.
//
// The reader works on any ResourceSource (a file, or bytes in memory) and
// checks every offset and size it takes from the ELF headers or the archive
// against the source's size: damaged input gives B_BAD_DATA, never a read
// outside the source. Both ELF classes (32 and 64 bit) and both byte orders
// are read. An ELF file without the section has no resources.

#include <string>
#include <vector>

#include "kit/support/SupportDefs.h"

// The bytes an archive is read from.
class ResourceSource {
public:
	virtual ~ResourceSource() = default;
	virtual uint64 Size() const = 0;
	// Reads exactly `length` bytes at `offset` (within Size()); B_OK or an
	// error.
	virtual status_t ReadExactly(uint64 offset, void* buffer, size_t length) const = 0;
};

// A source over bytes that the caller keeps alive.
class MemoryResourceSource : public ResourceSource {
public:
	MemoryResourceSource(const void* data, size_t size) : fData(static_cast<const uint8*>(data)), fSize(size) {}
	uint64 Size() const override { return fSize; }
	status_t ReadExactly(uint64 offset, void* buffer, size_t length) const override;

private:
	const uint8* fData;
	size_t fSize;
};

// A source over an open file descriptor (not owned), read with pread.
class FileResourceSource : public ResourceSource {
public:
	explicit FileResourceSource(int fd);
	status_t InitCheck() const { return fStatus; }
	uint64 Size() const override { return fSize; }
	status_t ReadExactly(uint64 offset, void* buffer, size_t length) const override;

private:
	int fFd;
	uint64 fSize;
	status_t fStatus;
};

struct ResourceEntry {
	type_code type;
	int32 id;
	std::string name;
	uint64 offset; // of the data, in the source
	uint64 size;
};

extern const char kResourceSectionName[]; // ".lxq_resources"

class ResourceArchive {
public:
	// Reads the archive's table from the ELF image in `source`; B_OK (also
	// for an image without resources), B_BAD_DATA for a damaged one.
	status_t SetTo(const ResourceSource& source);
	void Unset() { fEntries.clear(); }

	int32 CountEntries() const { return int32(fEntries.size()); }
	const ResourceEntry* EntryAt(int32 index) const;
	const ResourceEntry* Find(type_code type, int32 id) const;
	const ResourceEntry* Find(type_code type, const char* name) const;

	// Reads at most `length` bytes from `offset` of the entry's data;
	// returns the bytes read (0 past the end) or an error.
	static ssize_t ReadData(const ResourceSource& source, const ResourceEntry& entry, uint64 offset, void* buffer,
		size_t length);

private:
	status_t ParseArchive(const ResourceSource& source, uint64 start, uint64 size);

	std::vector<ResourceEntry> fEntries;
};
