/*
 * Opens folders, and walks, searches and creates entries in them. The SetTo forms reduce their
 * argument to a path for OpenFolder, which opens the node's descriptor. The walk runs on a
 * separate stream, fStream, which NextName makes on first use. GetNextEntry, GetNextRef and
 * GetNextDirents all draw from NextName and so share one position, while CountEntries opens a
 * stream of its own.
 */
#include "kit/storage/Directory.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "kit/storage/Entry.h"
#include "kit/storage/EntryRef.h"
#include "kit/storage/File.h"
#include "kit/storage/StoragePrivate.h"

using storage_private::LastError;

namespace {

bool IsDotEntry(const char* name)
{
	return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

// Sockets, FIFOs and device nodes have no flag of their own here, so they match only when
// nodeFlags is exactly B_ANY_NODE.
bool MatchesFlavor(const struct stat& st, int32 nodeFlags)
{
	if (S_ISREG(st.st_mode))
		return (nodeFlags & B_FILE_NODE) != 0;
	if (S_ISDIR(st.st_mode))
		return (nodeFlags & B_DIRECTORY_NODE) != 0;
	if (S_ISLNK(st.st_mode))
		return (nodeFlags & B_SYMLINK_NODE) != 0;
	return nodeFlags == B_ANY_NODE;
}

} // namespace

BDirectory::BDirectory()
	: fStream(nullptr)
{
}

BDirectory::BDirectory(const char* path)
	: fStream(nullptr)
{
	SetTo(path);
}

BDirectory::BDirectory(const entry_ref* ref)
	: fStream(nullptr)
{
	SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry)
	: fStream(nullptr)
{
	SetTo(entry);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path)
	: fStream(nullptr)
{
	SetTo(dir, path);
}

// The copy gets no stream, since Unset closes fStream and two owners would close it twice. The
// first NextName on the copy makes a new one.
BDirectory::BDirectory(const BDirectory& other)
	: BNode(other), fStream(nullptr)
{
}

BDirectory& BDirectory::operator=(const BDirectory& other)
{
	if (this != &other) {
		// The stream belongs to the old folder; if it stayed open, NextName would go on listing
		// that folder after the assignment.
		Unset();
		BNode::operator=(other);
	}
	return *this;
}

BDirectory::~BDirectory()
{
	Unset();
}

status_t BDirectory::SetTo(const char* path)
{
	Unset();
	if (path == nullptr || path[0] == '\0')
		return FailInit(B_BAD_VALUE);
	return OpenFolder(path);
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == nullptr || ref->Path().empty())
		return FailInit(B_BAD_VALUE);
	return OpenFolder(ref->Path().c_str());
}

status_t BDirectory::SetTo(const BEntry* entry)
{
	Unset();
	if (entry == nullptr)
		return FailInit(B_BAD_VALUE);
	if (entry->InitCheck() != B_OK)
		return FailInit(entry->InitCheck());
	return OpenFolder(entry->PathName());
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
	Unset();
	BEntry entry(dir, path);
	if (entry.InitCheck() != B_OK)
		return FailInit(entry.InitCheck());
	return OpenFolder(entry.PathName());
}

void BDirectory::Unset()
{
	// closedir also closes the duplicate descriptor that NextName gave to the stream; the node's
	// own descriptor is left to BNode::Unset.
	if (fStream != nullptr)
		closedir(fStream);
	fStream = nullptr;
	BNode::Unset();
}

status_t BDirectory::OpenFolder(const char* path)
{
	// O_DIRECTORY makes the open itself fail for anything but a folder, so no separate stat is
	// needed.
	return OpenNode(storage_private::AbsolutePath(path), O_RDONLY | O_DIRECTORY, 0);
}

// In the folder /tmp, "a" is joined as /tmp/a, while "/etc" is taken as it is. The path must not
// be null, because its first character is read at once.
std::string BDirectory::ChildPath(const char* path) const
{
	if (path[0] == '/')
		return storage_private::AbsolutePath(path);
	std::string joined = PathName();
	joined += '/';
	joined += path;
	return storage_private::AbsolutePath(joined.c_str());
}

status_t BDirectory::NextName(std::string* name)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (fStream == nullptr) {
		// fdopendir takes over the descriptor it is given, so it gets a duplicate and the node
		// keeps its own. F_DUPFD_CLOEXEC closes the duplicate on exec.
		int fd = fcntl(NodeDescriptor(), F_DUPFD_CLOEXEC, 0);
		if (fd < 0)
			return LastError();
		// The duplicate shares the folder's offset; start at the beginning.
		lseek(fd, 0, SEEK_SET);
		fStream = fdopendir(fd);
		if (fStream == nullptr) {
			// The error is saved before close can change errno. A failed fdopendir has not taken
			// the descriptor, so it is closed here.
			status_t status = LastError();
			close(fd);
			return status;
		}
	}
	for (;;) {
		// readdir returns null both at the end and on failure, but leaves errno alone at the end;
		// clearing it first tells the two apart.
		errno = 0;
		struct dirent* item = readdir(fStream);
		if (item == nullptr)
			return errno == 0 ? B_ENTRY_NOT_FOUND : LastError();
		if (!IsDotEntry(item->d_name)) {
			*name = item->d_name;
			return B_OK;
		}
	}
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	std::string name;
	status_t status = NextName(&name);
	if (status != B_OK) {
		// The entry does not keep the previous result once the walk ends or fails. GetNextRef, in
		// contrast, leaves its ref as it was.
		entry->Unset();
		return status;
	}
	return entry->SetTo(ChildPath(name.c_str()).c_str(), traverse);
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string name;
	status_t status = NextName(&name);
	if (status != B_OK)
		return status;
	return ref->SetToPath(ChildPath(name.c_str()).c_str());
}

int32 BDirectory::GetNextDirents(struct dirent* buffer, size_t length, int32 count)
{
	if (buffer == nullptr || count < 1)
		return B_BAD_VALUE;
	std::string name;
	status_t status = NextName(&name);
	if (status == B_ENTRY_NOT_FOUND)
		return 0;
	if (status != B_OK)
		return status;
	// The record is only as long as its name needs: with d_name at offset 19, as on 64-bit Linux,
	// "abc" takes 19 + 3 + 1 = 23 bytes.
	size_t needed = offsetof(struct dirent, d_name) + name.size() + 1;
	if (length < needed || name.size() >= sizeof(buffer->d_name))
		return B_BAD_VALUE;
	struct stat st;
	memset(buffer, 0, needed);
	// An entry that has vanished since it was read is still returned, with the d_ino of 0 that
	// memset left.
	if (lstat(ChildPath(name.c_str()).c_str(), &st) == 0)
		buffer->d_ino = st.st_ino;
	buffer->d_reclen = uint16(needed);
	memcpy(buffer->d_name, name.c_str(), name.size() + 1);
	return 1;
}

status_t BDirectory::Rewind()
{
	if (InitCheck() != B_OK)
		return InitCheck();
	// Without a stream there is nothing to rewind, because NextName starts a new one at the
	// beginning.
	if (fStream != nullptr)
		rewinddir(fStream);
	return B_OK;
}

int32 BDirectory::CountEntries() const
{
	if (InitCheck() != B_OK)
		return InitCheck();
	// opendir gives a stream with its own offset; a duplicate of the node's descriptor would share
	// the offset and disturb the walk.
	DIR* stream = opendir(PathName());
	if (stream == nullptr)
		return LastError();
	int32 count = 0;
	while (struct dirent* item = readdir(stream)) {
		if (!IsDotEntry(item->d_name))
			count++;
	}
	closedir(stream);
	return count;
}

bool BDirectory::Contains(const char* path, int32 nodeFlags) const
{
	if (path == nullptr || InitCheck() != B_OK)
		return false;
	std::string child = ChildPath(path);
	std::string folder = storage_private::AbsolutePath(PathName());
	if (path[0] == '/' && child.compare(0, folder.size() + 1, folder + "/") != 0)
		return false;
	struct stat st;
	// lstat looks at a link itself, so a link to a folder matches B_SYMLINK_NODE and not
	// B_DIRECTORY_NODE.
	return lstat(child.c_str(), &st) == 0 && MatchesFlavor(st, nodeFlags);
}

bool BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
	if (entry == nullptr || entry->InitCheck() != B_OK)
		return false;
	return Contains(entry->PathName(), nodeFlags);
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
	if (path == nullptr || entry == nullptr)
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	status_t status = entry->SetTo(ChildPath(path).c_str(), traverse);
	// BEntry accepts a path whose last part does not exist, so existence needs a test of its own.
	if (status == B_OK && !entry->Exists()) {
		entry->Unset();
		status = B_ENTRY_NOT_FOUND;
	}
	return status;
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	return entry->SetTo(PathName());
}

bool BDirectory::IsRootDirectory() const
{
	return InitCheck() == B_OK && storage_private::AbsolutePath(PathName()) == "/";
}

status_t BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	uint32 mode = B_READ_WRITE | B_CREATE_FILE | (failIfExists ? B_FAIL_IF_EXISTS : B_ERASE_FILE);
	// Opening the file is what creates it, so a caller that passes null still needs an object to
	// open it with.
	BFile local;
	BFile* target = file != nullptr ? file : &local;
	return target->SetTo(ChildPath(path).c_str(), mode);
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	std::string child = ChildPath(path);
	// mkdir makes one level and fails when the name is taken. In that case dir has not been
	// touched and keeps its folder.
	if (mkdir(child.c_str(), 0777) != 0)
		return LastError();
	return dir != nullptr ? dir->SetTo(child.c_str()) : B_OK;
}

status_t create_directory(const char* path, mode_t mode)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	return storage_private::CreateFolders(storage_private::AbsolutePath(path), mode);
}
