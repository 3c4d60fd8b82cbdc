#include "dictionary/DictFileAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int OpenReadWrite(const char* path)
{
	return open(path, O_RDWR | O_CLOEXEC);
}

int OpenReadOnly(const char* path)
{
	return open(path, O_RDONLY | O_CLOEXEC);
}

int32 ReadExact(int handle, void* buffer, int32 n)
{
	errno = 0;
	uint8* bytes = static_cast<uint8*>(buffer);
	int32 done = 0;
	while (done < n) {
		ssize_t got = read(handle, bytes + done, size_t(n - done));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			return -1;
		done += int32(got);
	}
	return n;
}

int32 WriteAll(int handle, const void* buffer, int32 n)
{
	const uint8* bytes = static_cast<const uint8*>(buffer);
	int32 done = 0;
	while (done < n) {
		ssize_t put = write(handle, bytes + done, size_t(n - done));
		if (put < 0 && errno == EINTR)
			continue;
		if (put < 0)
			return done > 0 ? done : -1;
		if (put == 0)
			return n;
		done += int32(put);
	}
	return n;
}

int64 SeekTo(int handle, int32 offset, int whence)
{
	int how = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
	return lseek(handle, off_t(offset), how);
}

int64 Tell(int handle)
{
	return SeekTo(handle, 0, 1);
}

void CloseHandle(int& handle)
{
	if (handle >= 0)
		close(handle);
	handle = -1;
}
