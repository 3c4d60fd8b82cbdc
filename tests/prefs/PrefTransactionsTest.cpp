#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/inotify.h>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "kit/kernel/OS.h"
#include "prefs/PrefListener.h"
#include "prefs/PrefRecords.h"
#include "prefs/PrefsOwn.h"
#include "tests/prefs/PrefsTestSupport.h"

using namespace std::chrono_literals;

namespace {

// Sees, through inotify, a transaction that found the set's file locked: it
// opens the file, fails to take the lock, closes it and opens it again to
// retry. (One that gets the lock opens the file once.) Made before the
// attempt.
class LockAttempts {
public:
	explicit LockAttempts(const std::string& path)
		: fFd(inotify_init1(IN_CLOEXEC)), fWatch(inotify_add_watch(fFd, path.c_str(), IN_OPEN))
	{
	}
	~LockAttempts() { close(fFd); }

	// True once the file was opened a second time, within 10 s.
	bool WaitForRefusal()
	{
		if (fFd < 0 || fWatch < 0)
			return false;
		const auto deadline = std::chrono::steady_clock::now() + 10s;
		int opens = 0;
		while (opens < 2) {
			const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
				deadline - std::chrono::steady_clock::now());
			pollfd ready = {fFd, POLLIN, 0};
			if (left.count() <= 0 || poll(&ready, 1, int(left.count()) + 1) != 1)
				return false;
			alignas(inotify_event) char buffer[4096];
			const ssize_t length = read(fFd, buffer, sizeof(buffer));
			for (ssize_t at = 0; at < length;) {
				const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
				opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
				at += ssize_t(sizeof(inotify_event) + event->len);
			}
		}
		return true;
	}

private:
	int fFd;
	int fWatch;
};

} // namespace

TEST_F(PrefsTest, SaveWaitsForAnotherProcessThatHoldsTheFile)
{
	PrefSet* set = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "contended", true, &set), B_OK);

	int locked[2], release[2];
	ASSERT_EQ(pipe(locked), 0);
	ASSERT_EQ(pipe(release), 0);
	std::string path = SetFile("contended");
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// The other process: lock the file as a transaction does, say so, and
		// hold it until told to let go.
		int fd = open(path.c_str(), O_RDWR);
		char byte = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'L' : 'F';
		(void)!write(locked[1], &byte, 1);
		(void)!read(release[0], &byte, 1);
		_exit(0);
	}
	char byte = 0;
	ASSERT_EQ(read(locked[0], &byte, 1), 1);
	ASSERT_EQ(byte, 'L');

	LockAttempts attempts(path);
	std::atomic<bool> released{false};
	uint8 value = 1;
	ASSERT_EQ(PREFSetData(set, "k", &value, 1, B_BOOL_TYPE), B_OK);
	auto save = std::async(std::launch::async, [set] { return PREFSaveSet(set); });
	// The other process lets go once the save has found the file locked.
	const bool refused = attempts.WaitForRefusal();
	released = true;
	(void)!write(release[1], "x", 1);
	bool finished = save.wait_for(10s) == std::future_status::ready;
	if (!finished) {
		kill(child, SIGKILL);
		waitpid(child, nullptr, 0);
		FAIL() << "PREFSaveSet did not finish within 10 s after the other process let go";
	}
	EXPECT_TRUE(refused) << "the save did not find the file locked and retry";
	EXPECT_EQ(save.get(), B_OK);
	EXPECT_TRUE(released) << "PREFSaveSet returned while the other process held the file";
	waitpid(child, nullptr, 0);
	EXPECT_GT(ReadWholeFile(path).size(), 4u);
	EXPECT_EQ(PREFDisposeSet(&set), B_OK);
	for (int fd : {locked[0], locked[1], release[0], release[1]})
		close(fd);
}

TEST_F(PrefsTest, TransactionHoldsTheNodeLockUntilItEnds)
{
	PrefSet* set = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "locked", true, &set), B_OK);
	PrefTransaction* transaction = nullptr;
	EXPECT_EQ(PREFBeginTransaction(set, nullptr), B_BAD_VALUE);
	ASSERT_EQ(PREFBeginTransaction(set, &transaction), B_OK);
	int fd = open(SetFile("locked").c_str(), O_RDWR);
	ASSERT_GE(fd, 0);
	EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
	ASSERT_EQ(PREFEndTransaction(transaction), B_OK);
	EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
	close(fd);
	EXPECT_EQ(PREFEndTransaction(transaction), B_BAD_VALUE);
	EXPECT_EQ(PREFEndTransaction(nullptr), B_BAD_VALUE);
	EXPECT_EQ(PREFDisposeSet(&set), B_OK);
}

TEST_F(PrefsTest, SaveInsideTheCallersOwnTransactionDoesNotWaitForItself)
{
	PrefSet* set = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "nested", true, &set), B_OK);
	PrefTransaction* transaction = nullptr;
	ASSERT_EQ(PREFBeginTransaction(set, &transaction), B_OK);
	LockAttempts attempts(SetFile("nested"));
	uint8 value = 1;
	ASSERT_EQ(PREFSetData(set, "k", &value, 1, B_BOOL_TYPE), B_OK);
	auto save = std::async(std::launch::async, [set] {
		// The same thread that holds the transaction saves and reloads.
		PrefTransaction* inner = nullptr;
		status_t begun = PREFBeginTransaction(set, &inner);
		status_t saved = PREFSaveSet(set);
		status_t reloaded = PREFReloadSet(set);
		if (begun == B_OK)
			PREFEndTransaction(inner);
		return begun == B_OK && saved == B_OK && reloaded == B_OK;
	});
	// Another thread's transaction is its own: it finds the file locked and waits.
	ASSERT_TRUE(attempts.WaitForRefusal()) << "the other thread did not find the file locked and retry";
	ASSERT_EQ(save.wait_for(0s), std::future_status::timeout) << "a second thread entered the transaction";
	ASSERT_EQ(PREFEndTransaction(transaction), B_OK);
	ASSERT_EQ(save.wait_for(10s), std::future_status::ready) << "the other thread never got the file";
	EXPECT_TRUE(save.get());

	// On the owning thread, begins nest and only the last end lets go.
	ASSERT_EQ(PREFBeginTransaction(set, &transaction), B_OK);
	EXPECT_EQ(PREFSaveSet(set), B_OK);
	EXPECT_EQ(PREFReloadSet(set), B_OK);
	PrefTransaction* inner = nullptr;
	ASSERT_EQ(PREFBeginTransaction(set, &inner), B_OK);
	EXPECT_EQ(inner, transaction);
	ASSERT_EQ(PREFEndTransaction(inner), B_OK);
	int fd = open(SetFile("nested").c_str(), O_RDWR);
	ASSERT_GE(fd, 0);
	EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
	ASSERT_EQ(PREFEndTransaction(transaction), B_OK);
	EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
	close(fd);
	EXPECT_EQ(PREFDisposeSet(&set), B_OK);
}

TEST(PrefPollInterval, TextGivesSecondsMillisecondsOrMicroseconds)
{
	const bigtime_t nine = prefs_private::kDefaultPollInterval;
	struct Case {
		const char* text;
		bigtime_t expected;
	};
	const Case cases[] = {
		{"2", 2000000},
		{"3999", 3999000000LL},
		{"4000", 4000000},
		{"5000", 5000000},
		{"499999", 499999000},
		{"500000", 500000},
		{"750000", 750000},
		{"0", nine},
		{"fast", nine},
		{"", nine},
		{"-3", nine},
		{nullptr, nine},
	};
	for (const Case& each : cases)
		EXPECT_EQ(prefs_private::PollIntervalFromText(each.text, nine), each.expected)
			<< (each.text != nullptr ? each.text : "(unset)");
}

TEST(PrefPollInterval, InitReadsTheEnvironment)
{
	ScratchSettings settings;
	setenv("POLL_INTERVAL", "750000", 1);
	PrefApp* app = nullptr;
	ASSERT_EQ(PREFInit("x-test.poll", &app), B_OK);
	EXPECT_EQ(prefs_private::gPollInterval.load(), 750000);
	setenv("POLL_INTERVAL", "nonsense", 1);
	PrefApp* again = nullptr;
	ASSERT_EQ(PREFInit("x-test.poll", &again), B_OK);
	EXPECT_EQ(prefs_private::gPollInterval.load(), 750000);
	unsetenv("POLL_INTERVAL");
	prefs_private::gPollInterval = prefs_private::kDefaultPollInterval;
	EXPECT_EQ(PREFShutdown(again), B_OK);
	EXPECT_EQ(PREFShutdown(app), B_OK);
}

namespace {

struct ListenCount {
	std::atomic<int> calls{0};
	std::atomic<PrefSet*> lastSet{nullptr};
	std::mutex mutex;
	std::condition_variable called;
};

void CountCall(PrefSet* set, void* cookie)
{
	ListenCount* count = static_cast<ListenCount*>(cookie);
	std::lock_guard<std::mutex> guard(count->mutex);
	count->lastSet = set;
	count->calls++;
	count->called.notify_all();
}

void SetModificationTime(const std::string& path, time_t seconds)
{
	struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
	ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Waits up to `bound` for the count to reach `wanted`.
bool WaitForCalls(ListenCount& count, int wanted, std::chrono::milliseconds bound)
{
	std::unique_lock<std::mutex> guard(count.mutex);
	return count.called.wait_for(guard, bound, [&] { return count.calls >= wanted; });
}

// Waits until the listeners have looked at their files twice more.
bool TwoMorePolls()
{
	return prefs_private::WaitForListenPolls(prefs_private::CountListenPolls() + 2, 5000000);
}

} // namespace

TEST_F(PrefsTest, ListenerIsCalledOncePerModificationTimeSeenAtAPoll)
{
	prefs_private::gPollInterval = 100000;
	PrefSet* set = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "watched", true, &set), B_OK);
	std::string path = SetFile("watched");
	SetModificationTime(path, 1000);
	ListenCount count;
	EXPECT_EQ(PREFListen(set, nullptr, &count), B_BAD_VALUE);
	EXPECT_EQ(PREFListen(nullptr, CountCall, &count), B_BAD_VALUE);
	ASSERT_EQ(PREFListen(set, CountCall, &count), B_OK);

	ASSERT_TRUE(TwoMorePolls()) << "the listener did not look at its file";
	EXPECT_EQ(count.calls, 0);
	SetModificationTime(path, 2000);
	ASSERT_TRUE(WaitForCalls(count, 1, 5s)) << "the listener was not called within 5 s of a change";
	EXPECT_EQ(count.lastSet.load(), set);
	ASSERT_TRUE(TwoMorePolls()) << "the listener stopped looking at its file";
	EXPECT_EQ(count.calls, 1) << "called again without a new change";

	SetModificationTime(path, 3000);
	ASSERT_TRUE(WaitForCalls(count, 2, 5s)) << "the second change was not reported within 5 s";

	// Freeing the set stops the listener: no call after it. (No listener is
	// left to tell when a call would have come: the check waits for the
	// length of a few polls.)
	ASSERT_EQ(PREFDisposeSet(&set), B_OK);
	int before = count.calls;
	SetModificationTime(path, 4000);
	std::this_thread::sleep_for(350ms);
	EXPECT_EQ(count.calls, before);
	prefs_private::gPollInterval = prefs_private::kDefaultPollInterval;
}

TEST_F(PrefsTest, ListenReplacesTheSetsListener)
{
	prefs_private::gPollInterval = 100000;
	PrefSet* set = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "relisten", true, &set), B_OK);
	std::string path = SetFile("relisten");
	SetModificationTime(path, 1000);
	ListenCount first, second;
	ASSERT_EQ(PREFListen(set, CountCall, &first), B_OK);
	ASSERT_EQ(PREFListen(set, CountCall, &second), B_OK);
	SetModificationTime(path, 2000);
	ASSERT_TRUE(WaitForCalls(second, 1, 5s)) << "the new listener was not called within 5 s";
	EXPECT_EQ(first.calls, 0);
	ASSERT_EQ(PREFDisposeSet(&set), B_OK);
	prefs_private::gPollInterval = prefs_private::kDefaultPollInterval;
}

namespace {

// A callback that frees its own set: the listener must stop without waiting
// for itself.
struct SelfDispose {
	PrefSet* set = nullptr;
	std::atomic<status_t> result{1};
	thread_id thread = -1; // the listener's
	std::mutex mutex;
	std::condition_variable done;
};

void DisposeFromCallback(PrefSet*, void* cookie)
{
	SelfDispose* self = static_cast<SelfDispose*>(cookie);
	std::lock_guard<std::mutex> guard(self->mutex);
	if (self->result == 1) {
		self->thread = find_thread(nullptr);
		self->result = PREFDisposeSet(&self->set);
		self->done.notify_all();
	}
}

// Waits at most 5 s for a spawned thread to end. wait_for_thread has no bound
// of its own: a helper thread makes the wait, abandoned should it never end.
bool ThreadEnds(thread_id thread)
{
	struct Join {
		std::mutex mutex;
		std::condition_variable done;
		bool ended = false;
	};
	auto join = std::make_shared<Join>();
	std::thread([join, thread] {
		wait_for_thread(thread, nullptr);
		std::lock_guard<std::mutex> guard(join->mutex);
		join->ended = true;
		join->done.notify_all();
	}).detach();
	std::unique_lock<std::mutex> guard(join->mutex);
	return join->done.wait_for(guard, 5s, [&] { return join->ended; });
}

} // namespace

TEST_F(PrefsTest, CallbackMayFreeItsOwnSet)
{
	prefs_private::gPollInterval = 100000;
	SelfDispose self;
	ASSERT_EQ(PREFLoadSet(fApp, "selfish", true, &self.set), B_OK);
	std::string path = SetFile("selfish");
	SetModificationTime(path, 1000);
	ASSERT_EQ(PREFListen(self.set, DisposeFromCallback, &self), B_OK);
	SetModificationTime(path, 2000);
	{
		std::unique_lock<std::mutex> guard(self.mutex);
		self.done.wait_for(guard, 5s, [&] { return self.result != 1; });
	}
	EXPECT_EQ(self.result.load(), B_OK) << "the callback did not run or could not free its set within 5 s";
	// The thread frees its record as it ends.
	if (self.thread > 0) {
		EXPECT_TRUE(ThreadEnds(self.thread)) << "the listener's thread did not end";
	}
	prefs_private::gPollInterval = prefs_private::kDefaultPollInterval;
}
