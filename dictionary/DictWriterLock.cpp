#include "dictionary/DictWriterLock.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "kit/kernel/OS.h"

namespace {

constexpr bigtime_t kRetryInterval = 20000;

pid_t ReadHolder(int fd)
{
	char text[24] = {};
	ssize_t got = pread(fd, text, sizeof(text) - 1, 0);
	if (got <= 0)
		return 0;
	long pid = strtol(text, nullptr, 10);
	return pid > 0 && pid <= INT_MAX ? pid_t(pid) : 0;
}

void WriteHolder(int fd)
{
	char text[24];
	int length = snprintf(text, sizeof(text), "%ld\n", long(getpid()));
	if (ftruncate(fd, 0) == 0 && pwrite(fd, text, size_t(length), 0) == length)
		return;
	// The pid only makes the other program's message clearer.
}

} // namespace

DictWriterLock::~DictWriterLock()
{
	Release();
}

std::string DictWriterLock::LockPathFor(const char* path)
{
	char* real = realpath(path, nullptr);
	if (real == nullptr)
		return std::string();
	std::string file(real);
	free(real);
	size_t slash = file.rfind('/');
	return file.substr(0, slash + 1) + "." + file.substr(slash + 1) + ".lock";
}

DictWriterLock::result DictWriterLock::Acquire(const char* path, bigtime_t wait)
{
	Release();
	fHolder = 0;
	std::string lockPath = LockPathFor(path);
	if (lockPath.empty())
		return LOCK_UNAVAILABLE;
	int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
	if (fd < 0)
		return LOCK_UNAVAILABLE;
	bigtime_t deadline = system_time() + wait;
	for (;;) {
		if (flock(fd, LOCK_EX | LOCK_NB) == 0)
			break;
		if (errno != EWOULDBLOCK && errno != EINTR) {
			int error = errno;
			close(fd);
			errno = error;
			return LOCK_UNAVAILABLE;
		}
		if (system_time() >= deadline) {
			fHolder = ReadHolder(fd);
			close(fd);
			return LOCK_BUSY;
		}
		snooze(kRetryInterval);
	}
	WriteHolder(fd);
	fFd = fd;
	return LOCK_TAKEN;
}

void DictWriterLock::Release()
{
	if (fFd < 0)
		return;
	close(fFd);
	fFd = -1;
}
