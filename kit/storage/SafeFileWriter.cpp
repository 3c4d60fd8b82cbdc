#include "kit/storage/SafeFileWriter.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "kit/storage/StoragePrivate.h"

namespace {

// The file a replacement of `path` writes: a link's target, so that the link
// itself survives.
std::string ResolveTarget(const char* path)
{
	struct stat st;
	if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
		char* real = realpath(path, nullptr);
		if (real != nullptr) {
			std::string resolved(real);
			free(real);
			return resolved;
		}
	}
	return storage_private::AbsolutePath(path);
}

// Copies the extended attributes of `from` onto the open file `to`. An
// attribute that cannot be read or set is left out: the contents matter more.
void CopyAttributes(const std::string& from, int to)
{
	ssize_t size = listxattr(from.c_str(), nullptr, 0);
	if (size <= 0)
		return;
	std::vector<char> names(static_cast<size_t>(size));
	size = listxattr(from.c_str(), names.data(), names.size());
	if (size <= 0)
		return;
	std::vector<char> value;
	for (ssize_t at = 0; at < size;) {
		const char* name = names.data() + at;
		size_t nameLength = strnlen(name, size_t(size - at));
		at += ssize_t(nameLength) + 1;
		ssize_t length = getxattr(from.c_str(), name, nullptr, 0);
		if (length < 0)
			continue;
		value.resize(size_t(length));
		length = getxattr(from.c_str(), name, value.data(), value.size());
		if (length >= 0)
			fsetxattr(to, name, value.data(), size_t(length), 0);
	}
}

// Gives the open file `fd` the permissions, owner (where the user may) and
// extended attributes of the file at `from`, when there is one.
void CopyMetadata(const std::string& from, int fd)
{
	struct stat old;
	if (stat(from.c_str(), &old) != 0)
		return;
	fchmod(fd, old.st_mode & 07777);
	// Only root may give a file away; others keep their own.
	if (fchown(fd, old.st_uid, old.st_gid) != 0)
		fchown(fd, uid_t(-1), old.st_gid);
	CopyAttributes(from, fd);
}

// Creates a new file "<stem>XXXXXX" with `mode`; its descriptor, or -1 with
// errno set.
int CreateUniqueFile(const std::string& stem, mode_t mode, std::string* name)
{
	static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
	std::random_device seed;
	std::mt19937 random(seed());
	for (int attempt = 0; attempt < 100; attempt++) {
		std::string candidate = stem;
		for (int i = 0; i < 6; i++)
			candidate += kLetters[random() % (sizeof(kLetters) - 1)];
		int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
		if (fd >= 0) {
			*name = candidate;
			return fd;
		}
		if (errno != EEXIST)
			return -1;
	}
	return -1;
}

bool WriteWhole(int fd, const char* bytes, size_t size)
{
	size_t done = 0;
	while (done < size) {
		ssize_t put = write(fd, bytes + done, size - done);
		if (put < 0 && errno == EINTR)
			continue;
		if (put <= 0)
			return false;
		done += size_t(put);
	}
	return true;
}

// A copy of the file at `from` as the new file `fd` (for file systems
// without hard links).
bool CopyFileInto(const std::string& from, int fd)
{
	int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
	if (in < 0)
		return false;
	char buffer[1 << 16];
	bool ok = true;
	for (;;) {
		ssize_t got = read(in, buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0 || (got > 0 && !WriteWhole(fd, buffer, size_t(got))))
			ok = false;
		if (got <= 0)
			break;
	}
	const int error = errno;
	close(in);
	errno = error;
	if (ok)
		CopyMetadata(from, fd);
	return ok && fsync(fd) == 0;
}

// Puts the file at `target` also under `backup`, replacing what was there:
// a second link to it (the rename that follows gives the target's name the
// new file and leaves this one the old), or a copy where links cannot be
// made.
status_t KeepBackup(const std::string& target, const std::string& backup)
{
	std::string stage;
	int fd = CreateUniqueFile(backup + ".", 0600, &stage);
	if (fd < 0)
		return storage_private::LastError();
	close(fd);
	unlink(stage.c_str());
	if (link(target.c_str(), stage.c_str()) != 0) {
		fd = open(stage.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
		if (fd < 0)
			return storage_private::LastError();
		const bool copied = CopyFileInto(target, fd);
		const int error = errno;
		close(fd);
		if (!copied) {
			unlink(stage.c_str());
			errno = error;
			return storage_private::LastError();
		}
	}
	if (rename(stage.c_str(), backup.c_str()) != 0) {
		const status_t status = storage_private::LastError();
		unlink(stage.c_str());
		return status;
	}
	return B_OK;
}

status_t SyncFolder(const std::string& folder)
{
	int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return storage_private::LastError();
	status_t status = B_OK;
	if (fsync(fd) != 0 && errno != EINVAL)
		status = storage_private::LastError();
	close(fd);
	return status;
}

} // namespace

SafeFileWriter::SafeFileWriter(const char* path)
{
	if (path == nullptr || path[0] == '\0') {
		fStatus = B_BAD_VALUE;
		return;
	}
	fTarget = ResolveTarget(path);
	fFolder = storage_private::ParentOf(fTarget);
	std::string stem = fFolder + (fFolder == "/" ? "" : "/") + "." + storage_private::LeafOf(fTarget) + ".";
	// New files get 0666 less the umask, as the target would have.
	fFd = CreateUniqueFile(stem, 0666, &fTemporary);
	fStatus = fFd >= 0 ? B_OK : storage_private::LastError();
}

SafeFileWriter::SafeFileWriter(const char* path, const char* temporaryPath)
{
	if (path == nullptr || path[0] == '\0' || temporaryPath == nullptr || temporaryPath[0] == '\0') {
		fStatus = B_BAD_VALUE;
		return;
	}
	fTarget = ResolveTarget(path);
	fFolder = storage_private::ParentOf(fTarget);
	fFd = open(temporaryPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (fFd < 0) {
		fStatus = storage_private::LastError();
		return;
	}
	fTemporary = temporaryPath;
	fStatus = B_OK;
}

SafeFileWriter::~SafeFileWriter()
{
	Discard();
}

status_t SafeFileWriter::InitCheck() const
{
	return fStatus;
}

status_t SafeFileWriter::Write(const void* data, size_t size)
{
	return WriteAt(fEnd, data, size);
}

status_t SafeFileWriter::WriteAt(off_t position, const void* data, size_t size)
{
	if (fFd < 0)
		return fStatus == B_OK ? B_NO_INIT : fStatus;
	const char* bytes = static_cast<const char*>(data);
	size_t done = 0;
	while (done < size) {
		ssize_t put = pwrite(fFd, bytes + done, size - done, position + off_t(done));
		if (put < 0 && errno == EINTR)
			continue;
		if (put <= 0)
			return put < 0 ? storage_private::LastError() : B_IO_ERROR;
		done += size_t(put);
	}
	if (position + off_t(size) > fEnd)
		fEnd = position + off_t(size);
	return B_OK;
}

int SafeFileWriter::FileDescriptor() const
{
	return fFd;
}

status_t SafeFileWriter::Finish()
{
	CopyMetadata(fTarget, fFd);
	status_t status = B_OK;
	if (fsync(fFd) != 0)
		status = storage_private::LastError();
	if (close(fFd) != 0 && status == B_OK)
		status = storage_private::LastError();
	fFd = -1;
	return status;
}

status_t SafeFileWriter::Commit()
{
	if (fFd < 0)
		return fStatus == B_OK ? B_NO_INIT : fStatus;

	status_t status = Finish();
	if (status == B_OK && !fBackup.empty())
		status = KeepBackup(fTarget, fBackup);
	if (status == B_OK && rename(fTemporary.c_str(), fTarget.c_str()) != 0)
		status = storage_private::LastError();
	if (status != B_OK) {
		Discard();
		return status;
	}
	fTemporary.clear();
	return SyncFolder(fFolder);
}

void SafeFileWriter::SetBackupPath(const char* backupPath)
{
	fBackup = backupPath != nullptr ? backupPath : "";
}

status_t SafeFileWriter::Keep()
{
	if (fFd < 0)
		return fStatus == B_OK ? B_NO_INIT : fStatus;
	status_t status = Finish();
	if (status != B_OK) {
		Discard();
		return status;
	}
	fKept = true;
	return SyncFolder(fFolder);
}

const std::string& SafeFileWriter::TargetPath() const
{
	return fTarget;
}

const std::string& SafeFileWriter::TemporaryPath() const
{
	return fTemporary;
}

void SafeFileWriter::Discard()
{
	if (fFd >= 0) {
		close(fFd);
		fFd = -1;
	}
	if (!fTemporary.empty() && !fKept) {
		unlink(fTemporary.c_str());
		fTemporary.clear();
	}
}

status_t ReplaceFileContents(const char* path, const void* data, size_t size)
{
	SafeFileWriter writer(path);
	status_t status = writer.InitCheck();
	if (status == B_OK)
		status = writer.Write(data, size);
	if (status == B_OK)
		status = writer.Commit();
	return status;
}
