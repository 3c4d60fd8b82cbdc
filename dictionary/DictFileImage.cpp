#include "dictionary/DictFileImage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/storage/SafeFileWriter.h"

namespace {

constexpr int64 kSector = 512;
// A commit copies the file in parts of this size.
constexpr int64 kCommitPart = 256 * 1024;

dict_write_step_hook sWriteStep = nullptr;
int32 sWriteSteps = 0;

void WriteStep()
{
	if (sWriteStep != nullptr)
		sWriteStep(sWriteSteps);
	sWriteSteps++;
}

status_t LastErrorOr(status_t fallback)
{
	return errno != 0 ? status_for_errno(errno) : fallback;
}

// Whether `fd` is the file at `path` (so that a rename over it happened).
bool IsFileAt(int fd, const char* path)
{
	struct stat open;
	struct stat named;
	return fstat(fd, &open) == 0 && stat(path, &named) == 0 && open.st_dev == named.st_dev
		&& open.st_ino == named.st_ino;
}

} // namespace

dict_write_step_hook SetDictWriteStepHook(dict_write_step_hook hook)
{
	dict_write_step_hook previous = sWriteStep;
	sWriteStep = hook;
	sWriteSteps = 0;
	return previous;
}

DictFileImage::~DictFileImage()
{
	Close();
}

bool DictFileImage::IdentityOf(int fd, const char* path, Identity* identity)
{
	struct stat st;
	if ((fd >= 0 ? fstat(fd, &st) : stat(path, &st)) != 0)
		return false;
	identity->device = uint64(st.st_dev);
	identity->inode = uint64(st.st_ino);
	identity->size = int64(st.st_size);
	identity->modified = int64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
	return true;
}

bool DictFileImage::RememberDiskFile()
{
	if (!IdentityOf(fFd, nullptr, &fOnDisk))
		return false;
	fDiskSize = fOnDisk.size;
	return true;
}

int64 DictFileImage::Attach(int fd)
{
	Close();
	if (fd < 0)
		return -1;
	fFd = fd;
	if (!RememberDiskFile()) {
		fFd = -1;
		return -1;
	}
	fSize = fDiskSize;
	return fSize;
}

bool DictFileImage::IsUnchangedOnDisk(const char* path) const
{
	Identity now;
	if (!IdentityOf(-1, path, &now))
		return false;
	return now.device == fOnDisk.device && now.inode == fOnDisk.inode && now.size == fOnDisk.size
		&& now.modified == fOnDisk.modified;
}

void DictFileImage::RemoveLeftovers(const char* path)
{
	// SafeFileWriter's temporary names: "." + the file's name + "." + six
	// letters or digits, in the folder of the file a link names.
	char* real = realpath(path, nullptr);
	if (real == nullptr)
		return;
	std::string file(real);
	free(real);
	size_t slash = file.rfind('/');
	std::string folder = slash == 0 ? "/" : file.substr(0, slash);
	std::string stem(1, '.');
	stem.append(file, slash + 1, std::string::npos);
	stem += '.';
	DIR* dir = opendir(folder.c_str());
	if (dir == nullptr)
		return;
	while (dirent* entry = readdir(dir)) {
		std::string name = entry->d_name;
		if (name.size() != stem.size() + 6 || name.compare(0, stem.size(), stem) != 0)
			continue;
		bool random = std::all_of(name.begin() + long(stem.size()), name.end(), [](char c) { return isalnum(uint8(c)); });
		struct stat st;
		std::string leftover = folder + "/" + name;
		if (random && lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode))
			unlink(leftover.c_str());
	}
	closedir(dir);
}

void DictFileImage::Close()
{
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	fDiskSize = 0;
	fSize = 0;
	Discard();
}

void DictFileImage::Discard()
{
	fSectors.clear();
	fSize = fDiskSize;
	fChanged = false;
}

bool DictFileImage::ReadFromDisk(int64 offset, uint8* buffer, int64 n) const
{
	int64 done = 0;
	while (done < n) {
		ssize_t got = pread(fFd, buffer + done, size_t(n - done), off_t(offset + done));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0) {
			if (got == 0)
				errno = 0;
			return false;
		}
		done += got;
	}
	return true;
}

bool DictFileImage::Read(int64 offset, void* buffer, int32 n) const
{
	errno = 0;
	if (offset < 0 || n < 0 || offset + n > fSize)
		return false;
	uint8* bytes = static_cast<uint8*>(buffer);
	int64 end = offset + n;
	int64 fromDisk = std::min(end, fDiskSize) - offset;
	if (fromDisk > 0 && !ReadFromDisk(offset, bytes, fromDisk))
		return false;
	if (fromDisk < n) {
		int64 start = std::max<int64>(fromDisk, 0);
		memset(bytes + start, 0, size_t(n - start));
	}
	if (fSectors.empty())
		return true;
	int64 last = std::min<int64>((end - 1) / kSector, int64(fSectors.size()) - 1);
	for (int64 s = offset / kSector; s <= last; s++) {
		const uint8* sector = fSectors[size_t(s)].get();
		if (sector == nullptr)
			continue;
		int64 from = std::max(offset, s * kSector);
		int64 to = std::min(end, (s + 1) * kSector);
		memcpy(bytes + (from - offset), sector + (from - s * kSector), size_t(to - from));
	}
	return true;
}

uint8* DictFileImage::SectorForWrite(int64 sector)
{
	if (size_t(sector) >= fSectors.size())
		fSectors.resize(size_t(sector) + 1);
	std::unique_ptr<uint8[]>& slot = fSectors[size_t(sector)];
	if (slot != nullptr)
		return slot.get();
	std::unique_ptr<uint8[]> bytes(new (std::nothrow) uint8[kSector]());
	if (bytes == nullptr)
		return nullptr;
	int64 start = sector * kSector;
	int64 onDisk = std::min(kSector, fDiskSize - start);
	if (onDisk > 0 && !ReadFromDisk(start, bytes.get(), onDisk))
		return nullptr;
	slot = std::move(bytes);
	return slot.get();
}

bool DictFileImage::Write(int64 offset, const void* data, int32 n)
{
	WriteStep();
	if (offset < 0 || n < 0)
		return false;
	const uint8* bytes = static_cast<const uint8*>(data);
	int64 end = offset + n;
	for (int64 s = offset / kSector; s * kSector < end; s++) {
		uint8* sector = SectorForWrite(s);
		if (sector == nullptr)
			return false;
		int64 from = std::max(offset, s * kSector);
		int64 to = std::min(end, (s + 1) * kSector);
		memcpy(sector + (from - s * kSector), bytes + (from - offset), size_t(to - from));
	}
	fSize = std::max(fSize, end);
	fChanged = true;
	return true;
}

status_t DictFileImage::Commit(const char* path)
{
	if (fFd < 0)
		return B_NO_INIT;
	SafeFileWriter writer(path);
	status_t status = writer.InitCheck();
	if (status != B_OK)
		return status;
	WriteStep();
	std::vector<uint8> part(size_t(std::min(kCommitPart, std::max<int64>(fSize, 1))));
	for (int64 at = 0; at < fSize; at += kCommitPart) {
		int32 n = int32(std::min(kCommitPart, fSize - at));
		if (!Read(at, part.data(), n))
			return LastErrorOr(B_IO_ERROR);
		status = writer.WriteAt(at, part.data(), size_t(n));
		if (status != B_OK)
			return status;
		WriteStep();
	}
	int fd = fcntl(writer.FileDescriptor(), F_DUPFD_CLOEXEC, 0);
	if (fd < 0)
		return LastErrorOr(B_IO_ERROR);
	WriteStep();
	status = writer.Commit();
	// A failure after the rename (flushing the folder) still put the new
	// file in place; the image then follows it like after a success.
	if (status != B_OK && !IsFileAt(fd, writer.TargetPath().c_str())) {
		close(fd);
		return status;
	}
	WriteStep();
	close(fFd);
	fFd = fd;
	RememberDiskFile();
	fDiskSize = fSize;
	fSectors.clear();
	fChanged = false;
	return B_OK;
}
