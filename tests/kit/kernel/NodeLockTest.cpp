#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "kit/kernel/NodeLock.h"

namespace {

class NodeLock : public ::testing::Test {
protected:
	void SetUp() override
	{
		const char* base = getenv("TMPDIR");
		fPath = std::string(base != nullptr ? base : "/tmp") + "/kernel-node-lock-XXXXXX";
		int fd = mkstemp(fPath.data());
		ASSERT_GE(fd, 0);
		close(fd);
	}

	void TearDown() override { unlink(fPath.c_str()); }

	int Open() const { return open(fPath.c_str(), O_RDWR); }

	std::string fPath;
};

} // namespace

TEST_F(NodeLock, SecondOpenIsBusyUntilTheFirstIsClosed)
{
	int first = Open();
	int second = Open();
	ASSERT_GE(first, 0);
	ASSERT_GE(second, 0);

	ASSERT_EQ(_klock_node_(first), B_OK);
	EXPECT_EQ(_klock_node_(second), B_BUSY);
	EXPECT_EQ(_kunlock_node_(first), B_OK);
	EXPECT_EQ(_klock_node_(second), B_OK);
	EXPECT_EQ(_klock_node_(first), B_BUSY);

	close(second);
	EXPECT_EQ(_klock_node_(first), B_OK) << "closing the file did not release its lock";
	close(first);

	EXPECT_EQ(_klock_node_(first), B_FILE_ERROR);
	EXPECT_EQ(_kunlock_node_(-1), B_FILE_ERROR);
}

TEST_F(NodeLock, AnotherProcessHoldingTheLockMakesItBusy)
{
	int locked[2];
	int release[2];
	ASSERT_EQ(pipe(locked), 0);
	ASSERT_EQ(pipe(release), 0);

	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// Only async-signal-safe calls from here on.
		close(locked[0]);
		close(release[1]);
		int fd = open(fPath.c_str(), O_RDWR);
		char status = fd >= 0 && _klock_node_(fd) == B_OK ? 'L' : 'F';
		if (write(locked[1], &status, 1) != 1)
			_exit(2);
		char ignored;
		while (read(release[0], &ignored, 1) > 0) {
		}
		_exit(0);
	}
	close(locked[1]);
	close(release[0]);

	pollfd ready = {locked[0], POLLIN, 0};
	ASSERT_EQ(poll(&ready, 1, 5000), 1) << "the child did not report within 5 s";
	char status = 0;
	ASSERT_EQ(read(locked[0], &status, 1), 1);
	EXPECT_EQ(status, 'L') << "the child could not lock the file";

	int fd = Open();
	ASSERT_GE(fd, 0);
	EXPECT_EQ(_klock_node_(fd), B_BUSY);

	// The child ends when the pipe closes; its lock goes with it.
	close(release[1]);
	int childStatus = 0;
	ASSERT_EQ(waitpid(child, &childStatus, 0), child);
	EXPECT_TRUE(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0);
	EXPECT_EQ(_klock_node_(fd), B_OK);

	close(fd);
	close(locked[0]);
}
