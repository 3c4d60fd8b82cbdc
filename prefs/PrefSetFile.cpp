#include "prefs/PrefSetFile.h"

// The layout is described in PrefSetFile.h.

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/app/Message.h"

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

bool WriteAt(int fd, const void* buffer, size_t size, off_t offset)
{
	size_t done = 0;
	while (done < size) {
		ssize_t put = pwrite(fd, static_cast<const char*>(buffer) + done, size - done, offset + off_t(done));
		if (put < 0 && errno == EINTR)
			continue;
		if (put <= 0)
			return false;
		done += size_t(put);
	}
	return true;
}

} // namespace

status_t ReadSetFile(int fd, SetReadMode mode, BMessage* message)
{
	int32 length = 0;
	ssize_t got = ReadAt(fd, &length, sizeof(length), 0);
	if (got < 0)
		return B_IO_ERROR;
	if (got < ssize_t(sizeof(length))) {
		if (mode == kReloadRead)
			return B_ERROR;
		message->MakeEmpty();
		return B_OK;
	}

	// A length beyond the file is a short read; it is found from the file's
	// size so that a damaged length never makes a large allocation.
	struct stat st;
	if (fstat(fd, &st) != 0)
		return B_IO_ERROR;
	off_t available = st.st_size - off_t(sizeof(length));
	if (length < 0 || off_t(length) > available) {
		if (mode == kReloadRead)
			return B_IO_ERROR;
		message->MakeEmpty();
		return B_OK;
	}

	std::string bytes;
	try {
		bytes.resize(size_t(length));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	got = ReadAt(fd, bytes.data(), bytes.size(), off_t(sizeof(length)));
	if (got < 0)
		return B_IO_ERROR;
	if (size_t(got) < bytes.size()) {
		// The file shrank between the size check and the read.
		if (mode == kReloadRead)
			return B_IO_ERROR;
		message->MakeEmpty();
		return B_OK;
	}

	BMessage read;
	if (read.Unflatten(bytes.data(), bytes.size()) != B_OK)
		return B_NO_MEMORY;
	*message = read;
	return B_OK;
}

status_t WriteSetFile(int fd, const BMessage& message)
{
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
	if (!WriteAt(fd, bytes.data(), bytes.size(), 0))
		return B_IO_ERROR;
	return B_OK;
}

} // namespace prefs_private
