#include "prefs/PrefSetFile.h"

// The layout is described in PrefSetFile.h.

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kit/app/Message.h"
#include "kit/kernel/NodeLock.h"
#include "kit/storage/SafeFileWriter.h"

namespace prefs_private {

namespace {

// Reads up to `size` bytes at `offset`; the count read, or -1 on an error.
ssize_t ReadAt(int fd, void* buffer, size_t size, off_t offset)
{
	size_t done = 0;
	while (done < size) {
		ssize_t got = pread(fd, static_cast<char*>(buffer) + done, size - done, offset + off_t(done));
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
			return -1;
		if (got == 0)
			break;
		done += size_t(got);
	}
	return ssize_t(done);
}

} // namespace

bool IsFileAtPath(int fd, const std::string& path)
{
	struct stat open, named;
	return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev
		&& open.st_ino == named.st_ino;
}

status_t ReadSetFile(int fd, SetReadMode mode, BMessage* message)
{
	// What a reload answers for each kind of damage; a load calls all of it
	// damage.
	const status_t cutShort = mode == kReloadRead ? B_ERROR : B_BAD_DATA;
	const status_t pastTheEnd = mode == kReloadRead ? B_IO_ERROR : B_BAD_DATA;

	struct stat st;
	if (fstat(fd, &st) != 0)
		return B_IO_ERROR;
	if (st.st_size == 0 && mode == kLoadRead) {
		message->MakeEmpty();
		return B_OK;
	}
	int32 length = 0;
	ssize_t got = ReadAt(fd, &length, sizeof(length), 0);
	if (got < 0)
		return B_IO_ERROR;
	if (got < ssize_t(sizeof(length)))
		return cutShort;

	// The length is checked against the file's size so that a damaged
	// length never makes a large allocation.
	off_t available = st.st_size - off_t(sizeof(length));
	if (length < 0 || off_t(length) > available)
		return pastTheEnd;

	std::string bytes;
	try {
		bytes.resize(size_t(length));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	got = ReadAt(fd, bytes.data(), bytes.size(), off_t(sizeof(length)));
	if (got < 0)
		return B_IO_ERROR;
	if (size_t(got) < bytes.size())
		return pastTheEnd; // the file shrank after the size was taken

	BMessage read;
	if (read.Unflatten(bytes.data(), bytes.size()) != B_OK)
		return B_BAD_DATA;
	*message = read;
	return B_OK;
}

status_t WriteSetFile(const std::string& path, const BMessage& message, int* lockedFd)
{
	*lockedFd = -1;
	ssize_t size = message.FlattenedSize();
	if (size < 0 || size > INT32_MAX)
		return B_NO_MEMORY;
	std::string bytes;
	try {
		bytes.resize(sizeof(int32) + size_t(size));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	int32 length = int32(size);
	memcpy(bytes.data(), &length, sizeof(length));
	status_t status = message.Flatten(bytes.data() + sizeof(length), size);
	if (status != B_OK)
		return status;

	SafeFileWriter writer(path.c_str());
	if (writer.InitCheck() != B_OK)
		return B_IO_ERROR;
	// The new file is locked before it takes the set file's place, and the
	// lock outlives the writer's own descriptor in `kept`: no other process
	// can take the set between the rename and the end of our transaction.
	if (_klock_node_(writer.FileDescriptor()) != B_OK)
		return B_IO_ERROR;
	int kept = fcntl(writer.FileDescriptor(), F_DUPFD_CLOEXEC, 0);
	if (kept < 0)
		return B_IO_ERROR;
	try {
		status = writer.Write(bytes.data(), bytes.size());
		if (status == B_OK)
			status = writer.Commit();
		if (status != B_OK)
			status = B_IO_ERROR;
	} catch (const std::bad_alloc&) {
		status = B_NO_MEMORY;
	}
	// Commit may fail after the rename (flushing the folder); the new file is
	// in place then all the same, and `kept` must go on guarding it.
	if (IsFileAtPath(kept, path))
		*lockedFd = kept;
	else
		close(kept);
	return status;
}

status_t MoveDamagedSetFile(const std::string& path, std::string* aside)
{
	std::string target = path + ".damaged";
	if (rename(path.c_str(), target.c_str()) != 0)
		return status_for_errno(errno);
	size_t slash = path.rfind('/');
	if (slash != std::string::npos) {
		int folder = open(path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (folder >= 0) {
			fsync(folder);
			close(folder);
		}
	}
	*aside = target;
	return B_OK;
}

bool IsSaveTemporaryOf(const std::string& name, const std::string& leaf)
{
	// "." leaf "." and six letters or digits.
	constexpr size_t kSuffixLength = 6;
	if (name.size() != leaf.size() + 2 + kSuffixLength || name[0] != '.'
		|| name.compare(1, leaf.size(), leaf) != 0 || name[1 + leaf.size()] != '.')
		return false;
	for (size_t i = name.size() - kSuffixLength; i < name.size(); i++) {
		if (!isalnum(static_cast<unsigned char>(name[i])))
			return false;
	}
	return true;
}

void RemoveLeftSaveTemporaries(const std::string& path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return;
	std::string folder = path.substr(0, slash);
	std::string leaf = path.substr(slash + 1);
	// Closed on every way out, an exception included.
	std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
	if (dir == nullptr)
		return;
	std::vector<std::string> left;
	while (struct dirent* entry = readdir(dir.get())) {
		if (IsSaveTemporaryOf(entry->d_name, leaf))
			left.push_back(folder + "/" + entry->d_name);
	}
	dir.reset();
	for (const std::string& each : left)
		unlink(each.c_str());
}

} // namespace prefs_private
