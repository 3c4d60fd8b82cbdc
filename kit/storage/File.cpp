/*
 * Opens files and reads, writes, positions and resizes them through the node's descriptor. The
 * SetTo forms unset the object, reduce their argument to a path and end in OpenFile, which turns
 * the open mode into open flags. Read, Write and Seek share the descriptor's offset, while ReadAt
 * and WriteAt take a position and leave that offset alone. System calls that a signal can
 * interrupt are repeated on EINTR.
 */
#include "kit/storage/File.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "kit/storage/Entry.h"
#include "kit/storage/EntryRef.h"
#include "kit/storage/StoragePrivate.h"

using storage_private::LastError;

namespace {

// Selects the two low bits of the open mode, which hold the access kind; the other flags are
// tested one by one.
const uint32 kAccessMask = 0x0003;

} // namespace

BFile::BFile()
	: fMode(0)
{
}

BFile::BFile(const char* path, uint32 openMode)
	: fMode(0)
{
	SetTo(path, openMode);
}

BFile::BFile(const entry_ref* ref, uint32 openMode)
	: fMode(0)
{
	SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode)
	: fMode(0)
{
	SetTo(entry, openMode);
}

BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode)
	: fMode(0)
{
	SetTo(dir, path, openMode);
}

BFile::BFile(const BFile& other)
	: BNode(other), fMode(other.fMode)
{
}

BFile& BFile::operator=(const BFile& other)
{
	if (this != &other) {
		BNode::operator=(other);
		fMode = other.fMode;
	}
	return *this;
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
	Unset();
	if (path == nullptr || path[0] == '\0')
		return FailInit(B_BAD_VALUE);
	return OpenFile(path, openMode);
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	Unset();
	if (ref == nullptr || ref->Path().empty())
		return FailInit(B_BAD_VALUE);
	return OpenFile(ref->Path().c_str(), openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
	Unset();
	if (entry == nullptr)
		return FailInit(B_BAD_VALUE);
	if (entry->InitCheck() != B_OK)
		return FailInit(entry->InitCheck());
	return OpenFile(entry->PathName(), openMode);
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode)
{
	Unset();
	// BEntry joins the path to the folder, or takes an absolute path alone. It also requires the
	// parent folder to exist, even before a file is created.
	BEntry entry(dir, path);
	if (entry.InitCheck() != B_OK)
		return FailInit(entry.InitCheck());
	return OpenFile(entry.PathName(), openMode);
}

void BFile::Unset()
{
	BNode::Unset();
	fMode = 0;
}

// Sets fMode as the last step; Unset has cleared it before, so a failed open leaves it 0.
status_t BFile::OpenFile(const char* path, uint32 openMode)
{
	int flags;
	switch (openMode & kAccessMask) {
	case B_READ_ONLY: flags = O_RDONLY; break;
	case B_WRITE_ONLY: flags = O_WRONLY; break;
	case B_READ_WRITE: flags = O_RDWR; break;
	default: return FailInit(B_BAD_VALUE);
	}
	if (openMode & B_CREATE_FILE)
		flags |= O_CREAT;
	// O_EXCL has an effect only together with O_CREAT, so this flag creates the file even without
	// B_CREATE_FILE. A link at the path counts as existing, even a dangling one.
	if (openMode & B_FAIL_IF_EXISTS)
		flags |= O_CREAT | O_EXCL;
	// O_TRUNC on a read-only descriptor would still empty the file.
	if ((openMode & B_ERASE_FILE) && (openMode & kAccessMask) != B_READ_ONLY)
		flags |= O_TRUNC;

	std::string absolute = storage_private::AbsolutePath(path);
	status_t status = OpenNode(absolute, flags, 0666);
	if (status != B_OK)
		return status;
	struct stat st;
	status = GetStat(&st);
	if (status != B_OK)
		return FailInit(status);
	// open accepts a folder for reading, so a read-only open needs this test.
	if (S_ISDIR(st.st_mode))
		return FailInit(B_IS_A_DIRECTORY);
	// The offset is moved once and O_APPEND is not used, so a later Seek can still make Write go
	// to an earlier place.
	if ((openMode & B_OPEN_AT_END) && lseek(NodeDescriptor(), 0, SEEK_END) < 0)
		return FailInit(storage_private::LastError());
	fMode = openMode;
	return B_OK;
}

// The mode alone does not show that a file is open, so InitCheck is needed as well.
bool BFile::IsReadable() const
{
	uint32 access = fMode & kAccessMask;
	return InitCheck() == B_OK && (access == B_READ_ONLY || access == B_READ_WRITE);
}

bool BFile::IsWritable() const
{
	uint32 access = fMode & kAccessMask;
	return InitCheck() == B_OK && (access == B_WRITE_ONLY || access == B_READ_WRITE);
}

// May return fewer bytes than asked for, and 0 at the end of the file, so a caller that needs a
// full buffer has to loop.
ssize_t BFile::Read(void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	ssize_t result;
	do
		result = read(NodeDescriptor(), buffer, size);
	while (result < 0 && errno == EINTR);
	return result < 0 ? LastError() : result;
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (position < 0)
		return B_BAD_VALUE;
	ssize_t result;
	do
		result = pread(NodeDescriptor(), buffer, size, position);
	while (result < 0 && errno == EINTR);
	return result < 0 ? LastError() : result;
}

// Like Read, it may handle only part of the buffer; the result says how many bytes were written.
ssize_t BFile::Write(const void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	ssize_t result;
	do
		result = write(NodeDescriptor(), buffer, size);
	while (result < 0 && errno == EINTR);
	return result < 0 ? LastError() : result;
}

// Writing past the end extends the file, and the gap reads as zeros.
ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (position < 0)
		return B_BAD_VALUE;
	ssize_t result;
	do
		result = pwrite(NodeDescriptor(), buffer, size, position);
	while (result < 0 && errno == EINTR);
	return result < 0 ? LastError() : result;
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	// Keeps out the further modes that lseek knows on Linux, such as SEEK_DATA. A negative
	// position is allowed: from offset 100, -20 with SEEK_CUR gives 80.
	if (seekMode != SEEK_SET && seekMode != SEEK_CUR && seekMode != SEEK_END)
		return B_BAD_VALUE;
	off_t result = lseek(NodeDescriptor(), position, int(seekMode));
	return result < 0 ? off_t(LastError()) : result;
}

off_t BFile::Position() const
{
	if (InitCheck() != B_OK)
		return InitCheck();
	// A move by 0 from the current offset changes nothing and returns the offset.
	off_t result = lseek(NodeDescriptor(), 0, SEEK_CUR);
	return result < 0 ? off_t(LastError()) : result;
}

// Growing fills with zeros, and the offset stays where it was: after a cut from 100 to 40 bytes
// with the offset at 100, the next Write starts at 100 and bytes 40 to 99 read as zeros.
status_t BFile::SetSize(off_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (size < 0)
		return B_BAD_VALUE;
	int result;
	do
		result = ftruncate(NodeDescriptor(), size);
	while (result != 0 && errno == EINTR);
	return result == 0 ? B_OK : LastError();
}
