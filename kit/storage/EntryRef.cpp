/*
 * Builds, compares and serializes references to file system entries. SetToPath fills the device,
 * directory inode, name and path together from one path, and UnflattenFrom restores them from
 * bytes without asking the file system. Both do the steps that can fail first, so an error leaves
 * the old reference whole. The name is a malloc'ed string owned by the reference.
 */
#include "kit/storage/EntryRef.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/storage/StoragePrivate.h"
#include "kit/support/ByteOrder.h"

namespace {

// Returns null for null text and also when malloc fails, so callers that must tell the two apart
// test their input as well.
char* CopyText(const char* text)
{
	if (text == nullptr)
		return nullptr;
	size_t length = strlen(text) + 1;
	char* copy = static_cast<char*>(malloc(length));
	if (copy != nullptr)
		memcpy(copy, text, length);
	return copy;
}

} // namespace

entry_ref::entry_ref()
	: device(-1), directory(-1), name(nullptr)
{
}

// The path stays empty, and the SetTo methods that open a reference refuse an empty path with
// B_BAD_VALUE.
entry_ref::entry_ref(dev_t dev, ino_t dir, const char* leaf)
	: device(dev), directory(dir), name(CopyText(leaf))
{
}

entry_ref::entry_ref(const entry_ref& other)
	: device(other.device), directory(other.directory), name(CopyText(other.name)), path(other.path)
{
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
	if (this != &other) {
		free(name);
		device = other.device;
		directory = other.directory;
		name = CopyText(other.name);
		path = other.path;
	}
	return *this;
}

entry_ref::~entry_ref()
{
	free(name);
}

status_t entry_ref::set_name(const char* leaf)
{
	// `leaf` may point into this ref's own name or path: copy it first.
	char* copy = CopyText(leaf);
	if (leaf != nullptr && copy == nullptr)
		return B_NO_MEMORY;
	free(name);
	name = copy;
	if (!path.empty() && copy != nullptr) {
		// Keeps the last slash and replaces what follows: /tmp/a with the name "b" is cut to /tmp/
		// and becomes /tmp/b.
		path.erase(path.rfind('/') + 1);
		path += copy;
	}
	return B_OK;
}

bool entry_ref::operator==(const entry_ref& other) const
{
	if (device != other.device || directory != other.directory)
		return false;
	// strcmp cannot take null, so a missing name equals only another missing name.
	if (name == nullptr || other.name == nullptr)
		return name == other.name;
	return strcmp(name, other.name) == 0;
}

status_t entry_ref::SetToPath(const char* newPath)
{
	if (newPath == nullptr || newPath[0] == '\0')
		return B_BAD_VALUE;
	std::string absolute = storage_private::AbsolutePath(newPath);
	if (absolute == "/")
		return B_BAD_VALUE;
	struct stat st;
	// stat follows links, so the same directory reached through a link gives the same device and
	// inode, and equal references.
	if (stat(storage_private::ParentOf(absolute).c_str(), &st) != 0)
		return storage_private::LastError();
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;
	char* leaf = CopyText(storage_private::LeafOf(absolute).c_str());
	if (leaf == nullptr)
		return B_NO_MEMORY;
	free(name);
	name = leaf;
	device = st.st_dev;
	directory = st.st_ino;
	path = absolute;
	return B_OK;
}

void entry_ref::FlattenTo(std::string& out) const
{
	// 8 + 8 + 4 bytes of header; the path /tmp/a adds 6, which makes 26 in all.
	uint8 header[20];
	WriteBigEndian64(header, uint64(int64(device)));
	WriteBigEndian64(header + 8, uint64(int64(directory)));
	WriteBigEndian32(header + 16, uint32(path.size()));
	out.append(reinterpret_cast<const char*>(header), sizeof(header));
	out += path;
}

status_t entry_ref::UnflattenFrom(const void* data, size_t size)
{
	const uint8* bytes = static_cast<const uint8*>(data);
	if (bytes == nullptr || size < 20)
		return B_BAD_DATA;
	uint32 length = ReadBigEndian32(bytes + 16);
	// The size is at least 20 here, so the subtraction cannot wrap; both missing and extra bytes
	// are refused.
	if (length != size - 20)
		return B_BAD_DATA;
	std::string newPath(reinterpret_cast<const char*>(bytes + 20), length);
	// A 0 inside the path would cut the name short, since CopyText stops at the first one.
	if (newPath.find('\0') != std::string::npos)
		return B_BAD_DATA;
	const char* leaf = "";
	if (!newPath.empty()) {
		if (newPath[0] != '/')
			return B_BAD_DATA;
		leaf = newPath.c_str() + newPath.rfind('/') + 1;
	}
	char* copy = newPath.empty() ? nullptr : CopyText(leaf);
	if (!newPath.empty() && copy == nullptr)
		return B_NO_MEMORY;
	free(name);
	name = copy;
	device = dev_t(ReadBigEndian64(bytes));
	directory = ino_t(ReadBigEndian64(bytes + 8));
	path = newPath;
	return B_OK;
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	return ref->SetToPath(path);
}
