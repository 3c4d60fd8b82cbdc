#include "kit/storage/ResourceArchive.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>

#include "kit/storage/StoragePrivate.h"
#include "kit/support/ByteOrder.h"

const char kResourceSectionName[] = ".lxq_resources";

namespace {

const uint8 kElfMagic[4] = {0x7f, 'E', 'L', 'F'};
const uint8 kArchiveMagic[4] = {'L', 'X', 'Q', 'R'};
const uint32 kArchiveVersion = 1;
const uint64 kArchiveHeaderSize = 16;
const uint64 kArchiveEntrySize = 24;
const uint64 kMaxNameLength = 255;
const uint32 kSectionNoBits = 8; // SHT_NOBITS
const uint16 kExtendedIndex = 0xffff; // SHN_XINDEX
// Tables larger than this are taken for damage rather than read.
const uint64 kMaxTableSize = 64 * 1024 * 1024;

// True when [offset, offset + length) lies within `size`.
bool Within(uint64 offset, uint64 length, uint64 size)
{
	return offset <= size && length <= size - offset;
}

// Integer fields of an ELF image in its own byte order.
class ElfReader {
public:
	explicit ElfReader(bool bigEndian) : fBigEndian(bigEndian) {}

	uint16 U16(const uint8* p) const { return fBigEndian ? ReadBigEndian16(p) : ReadLittleEndian16(p); }
	uint32 U32(const uint8* p) const { return fBigEndian ? ReadBigEndian32(p) : ReadLittleEndian32(p); }
	uint64 U64(const uint8* p) const { return fBigEndian ? ReadBigEndian64(p) : ReadLittleEndian64(p); }

private:
	bool fBigEndian;
};

struct Section {
	uint32 name;
	uint32 type;
	uint64 offset;
	uint64 size;
	uint32 link;
};

// The layout of one ELF class.
struct ElfClass {
	size_t headerSize;
	size_t sectionOffsetField; // e_shoff
	size_t sectionEntrySizeField; // e_shentsize; e_shnum and e_shstrndx follow
	size_t sectionHeaderSize;
	bool wide;
};

const ElfClass kElf32 = {52, 32, 46, 40, false};
const ElfClass kElf64 = {64, 40, 58, 64, true};

Section ReadSection(const ElfReader& elf, const ElfClass& layout, const uint8* p)
{
	Section section;
	section.name = elf.U32(p);
	section.type = elf.U32(p + 4);
	if (layout.wide) {
		section.offset = elf.U64(p + 24);
		section.size = elf.U64(p + 32);
		section.link = elf.U32(p + 40);
	} else {
		section.offset = elf.U32(p + 16);
		section.size = elf.U32(p + 20);
		section.link = elf.U32(p + 24);
	}
	return section;
}

// Reads `length` bytes at `offset` into `out` after checking them against
// the source.
status_t ReadChecked(const ResourceSource& source, uint64 offset, uint64 length, std::string* out)
{
	if (!Within(offset, length, source.Size()) || length > kMaxTableSize)
		return B_BAD_DATA;
	out->resize(size_t(length));
	if (length == 0)
		return B_OK;
	return source.ReadExactly(offset, out->data(), size_t(length));
}

// Finds the resource section; `found` is false when the image has none.
status_t FindResourceSection(const ResourceSource& source, Section* result, bool* found)
{
	*found = false;
	uint8 ident[16];
	if (source.Size() < sizeof(ident))
		return B_BAD_DATA;
	status_t status = source.ReadExactly(0, ident, sizeof(ident));
	if (status != B_OK)
		return status;
	if (memcmp(ident, kElfMagic, 4) != 0)
		return B_BAD_DATA;
	if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2))
		return B_BAD_DATA;
	const ElfClass& layout = ident[4] == 2 ? kElf64 : kElf32;
	ElfReader elf(ident[5] == 2);

	std::string header;
	status = ReadChecked(source, 0, layout.headerSize, &header);
	if (status != B_OK)
		return status;
	const uint8* h = reinterpret_cast<const uint8*>(header.data());
	uint64 tableOffset = layout.wide ? elf.U64(h + layout.sectionOffsetField) : elf.U32(h + layout.sectionOffsetField);
	uint64 entrySize = elf.U16(h + layout.sectionEntrySizeField);
	uint64 count = elf.U16(h + layout.sectionEntrySizeField + 2);
	uint64 namesIndex = elf.U16(h + layout.sectionEntrySizeField + 4);
	if (tableOffset == 0)
		return B_OK; // no section headers, so no resources
	if (entrySize < layout.sectionHeaderSize)
		return B_BAD_DATA;

	// With many sections the count and the names' index live in section 0.
	if (count == 0 || namesIndex == kExtendedIndex) {
		std::string first;
		status = ReadChecked(source, tableOffset, layout.sectionHeaderSize, &first);
		if (status != B_OK)
			return status;
		Section zero = ReadSection(elf, layout, reinterpret_cast<const uint8*>(first.data()));
		if (count == 0)
			count = zero.size;
		if (namesIndex == kExtendedIndex)
			namesIndex = zero.link;
	}
	if (count == 0)
		return B_OK;
	if (count > kMaxTableSize / entrySize || namesIndex >= count)
		return B_BAD_DATA;

	std::string table;
	status = ReadChecked(source, tableOffset, count * entrySize, &table);
	if (status != B_OK)
		return status;
	const uint8* t = reinterpret_cast<const uint8*>(table.data());
	Section namesSection = ReadSection(elf, layout, t + namesIndex * entrySize);
	if (namesSection.type == kSectionNoBits)
		return B_BAD_DATA;
	std::string names;
	status = ReadChecked(source, namesSection.offset, namesSection.size, &names);
	if (status != B_OK)
		return status;

	size_t wantedLength = sizeof(kResourceSectionName); // with its 0
	for (uint64 i = 0; i < count; i++) {
		Section section = ReadSection(elf, layout, t + i * entrySize);
		if (section.name >= names.size() || names.size() - section.name < wantedLength)
			continue;
		if (memcmp(names.data() + section.name, kResourceSectionName, wantedLength) != 0)
			continue;
		if (section.type == kSectionNoBits || !Within(section.offset, section.size, source.Size()))
			return B_BAD_DATA;
		*result = section;
		*found = true;
		return B_OK;
	}
	return B_OK;
}

} // namespace

status_t MemoryResourceSource::ReadExactly(uint64 offset, void* buffer, size_t length) const
{
	if (!Within(offset, length, fSize))
		return B_BAD_DATA;
	if (length > 0)
		memcpy(buffer, fData + offset, length);
	return B_OK;
}

FileResourceSource::FileResourceSource(int fd)
	: fFd(fd), fSize(0), fStatus(B_NO_INIT)
{
	struct stat st;
	if (fd < 0)
		fStatus = B_BAD_VALUE;
	else if (fstat(fd, &st) != 0)
		fStatus = storage_private::LastError();
	else if (!S_ISREG(st.st_mode))
		fStatus = B_BAD_DATA;
	else {
		fSize = uint64(st.st_size);
		fStatus = B_OK;
	}
}

status_t FileResourceSource::ReadExactly(uint64 offset, void* buffer, size_t length) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (!Within(offset, length, fSize))
		return B_BAD_DATA;
	uint8* out = static_cast<uint8*>(buffer);
	while (length > 0) {
		ssize_t got = pread(fFd, out, length, off_t(offset));
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
			return storage_private::LastError();
		if (got == 0)
			return B_BAD_DATA; // the file became shorter
		out += got;
		offset += uint64(got);
		length -= size_t(got);
	}
	return B_OK;
}

status_t ResourceArchive::SetTo(const ResourceSource& source)
{
	fEntries.clear();
	Section section = {};
	bool found = false;
	status_t status = FindResourceSection(source, &section, &found);
	if (status != B_OK || !found)
		return status;
	status = ParseArchive(source, section.offset, section.size);
	if (status != B_OK)
		fEntries.clear();
	return status;
}

status_t ResourceArchive::ParseArchive(const ResourceSource& source, uint64 start, uint64 size)
{
	std::string header;
	if (size < kArchiveHeaderSize)
		return B_BAD_DATA;
	status_t status = ReadChecked(source, start, kArchiveHeaderSize, &header);
	if (status != B_OK)
		return status;
	const uint8* h = reinterpret_cast<const uint8*>(header.data());
	if (memcmp(h, kArchiveMagic, 4) != 0 || ReadBigEndian32(h + 4) != kArchiveVersion)
		return B_BAD_DATA;
	uint64 count = ReadBigEndian32(h + 8);
	if (count > (size - kArchiveHeaderSize) / kArchiveEntrySize)
		return B_BAD_DATA;

	std::string table;
	status = ReadChecked(source, start + kArchiveHeaderSize, count * kArchiveEntrySize, &table);
	if (status != B_OK)
		return status;
	const uint8* t = reinterpret_cast<const uint8*>(table.data());
	std::set<std::pair<type_code, int32>> seen;
	fEntries.reserve(size_t(count));
	for (uint64 i = 0; i < count; i++) {
		const uint8* e = t + i * kArchiveEntrySize;
		ResourceEntry entry;
		entry.type = ReadBigEndian32(e);
		entry.id = int32(ReadBigEndian32(e + 4));
		uint64 nameOffset = ReadBigEndian32(e + 8);
		uint64 nameLength = ReadBigEndian32(e + 12);
		uint64 dataOffset = ReadBigEndian32(e + 16);
		uint64 dataSize = ReadBigEndian32(e + 20);
		if (nameLength > kMaxNameLength || !Within(nameOffset, nameLength, size)
			|| !Within(dataOffset, dataSize, size))
			return B_BAD_DATA;
		status = ReadChecked(source, start + nameOffset, nameLength, &entry.name);
		if (status != B_OK)
			return status;
		if (entry.name.find('\0') != std::string::npos)
			return B_BAD_DATA;
		entry.offset = start + dataOffset;
		entry.size = dataSize;
		// The first of two entries with the same type and id wins.
		if (seen.insert({entry.type, entry.id}).second)
			fEntries.push_back(std::move(entry));
	}
	return B_OK;
}

const ResourceEntry* ResourceArchive::EntryAt(int32 index) const
{
	if (index < 0 || size_t(index) >= fEntries.size())
		return nullptr;
	return &fEntries[size_t(index)];
}

const ResourceEntry* ResourceArchive::Find(type_code type, int32 id) const
{
	for (const ResourceEntry& entry : fEntries) {
		if (entry.type == type && entry.id == id)
			return &entry;
	}
	return nullptr;
}

const ResourceEntry* ResourceArchive::Find(type_code type, const char* name) const
{
	if (name == nullptr)
		return nullptr;
	for (const ResourceEntry& entry : fEntries) {
		if (entry.type == type && entry.name == name)
			return &entry;
	}
	return nullptr;
}

ssize_t ResourceArchive::ReadData(const ResourceSource& source, const ResourceEntry& entry, uint64 offset,
	void* buffer, size_t length)
{
	if (buffer == nullptr && length > 0)
		return B_BAD_VALUE;
	if (offset >= entry.size)
		return 0;
	size_t count = size_t(std::min<uint64>(length, entry.size - offset));
	if (count > size_t(SSIZE_MAX))
		count = size_t(SSIZE_MAX);
	status_t status = source.ReadExactly(entry.offset + offset, buffer, count);
	return status == B_OK ? ssize_t(count) : status;
}
