#include "kit/kernel/NodeLock.h"

#include <cerrno>
#include <sys/file.h>

namespace {

status_t Flock(int fd, int operation)
{
	while (flock(fd, operation) != 0) {
		switch (errno) {
		case EINTR:
			continue;
		case EWOULDBLOCK:
			return B_BUSY;
		default:
			return status_for_errno(errno);
		}
	}
	return B_OK;
}

} // namespace

status_t _klock_node_(int fd)
{
	return Flock(fd, LOCK_EX | LOCK_NB);
}

status_t _kunlock_node_(int fd)
{
	return Flock(fd, LOCK_UN);
}
