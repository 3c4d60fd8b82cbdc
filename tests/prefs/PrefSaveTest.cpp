#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/prefs/PrefsTestSupport.h"

namespace {

// Reads one byte from `fd`, waiting at most `seconds`; false on a time-out,
// an error or the end of the pipe.
bool ReadByteWithin(int fd, int seconds)
{
	struct pollfd pfd = {fd, POLLIN, 0};
	int ready;
	while ((ready = poll(&pfd, 1, seconds * 1000)) < 0 && errno == EINTR) {
	}
	char byte;
	return ready == 1 && read(fd, &byte, 1) == 1;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
	std::vector<std::string> names;
	if (DIR* dir = opendir(folder.c_str())) {
		while (struct dirent* entry = readdir(dir)) {
			std::string name = entry->d_name;
			if (name != "." && name != "..")
				names.push_back(name);
		}
		closedir(dir);
	}
	return names;
}

std::vector<std::string> ListedSets(PrefApp* app)
{
	std::vector<std::string> names;
	PrefNameCookie* cookie = nullptr;
	char name[256];
	while (PREFListSets(app, true, &cookie, name, sizeof(name)) == B_OK)
		names.push_back(name);
	if (cookie != nullptr)
		PREFDisposeSetCookie(app, cookie);
	return names;
}

status_t SetText(PrefSet* set, const std::string& text)
{
	return PREFSetData(set, "text", text.c_str(), ssize_t(text.size() + 1), B_STRING_TYPE);
}

} // namespace

// A process killed at any moment of a save leaves either the set it had
// saved before or the one it was saving, never a mixture or a cut-off file.
TEST_F(PrefsTest, SaveKilledAtAnyMomentLeavesTheOldOrTheNewSet)
{
	PrefSet* set = nullptr;
	ASSERT_EQ(PREFLoadSet(fApp, "killed", true, &set), B_OK);
	// Two sets of different sizes, so that a mixture shows.
	const std::string texts[2] = {std::string(3000000, 'a'), std::string(2000000, 'b')};
	ASSERT_EQ(SetText(set, texts[0]), B_OK);
	ASSERT_EQ(PREFSaveSet(set), B_OK);

	constexpr int kRounds = 30;
	for (int round = 0; round < kRounds; round++) {
		SCOPED_TRACE("round " + std::to_string(round));
		int saved[2];
		ASSERT_EQ(pipe(saved), 0);
		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			// Saves the two sets by turns and says so after each save.
			close(saved[0]);
			for (int n = 1;; n++) {
				if (SetText(set, texts[n % 2]) != B_OK || PREFSaveSet(set) != B_OK)
					_exit(1);
				if (write(saved[1], "s", 1) != 1)
					_exit(1);
			}
		}
		close(saved[1]);
		// The kill lands at a later point of a save each round: after the
		// second save, a growing part of the time one save took.
		bool running = ReadByteWithin(saved[0], 10);
		auto first = std::chrono::steady_clock::now();
		running = running && ReadByteWithin(saved[0], 10);
		auto period = std::chrono::steady_clock::now() - first;
		if (running)
			std::this_thread::sleep_for(period * round / kRounds);
		kill(child, SIGKILL);
		int status = 0;
		waitpid(child, &status, 0);
		close(saved[0]);
		ASSERT_TRUE(running) << "the saving process failed or stalled";
		ASSERT_TRUE(WIFSIGNALED(status));

		ASSERT_EQ(PREFReloadSet(set), B_OK);
		const void* data = nullptr;
		ssize_t size = 0;
		ASSERT_EQ(PREFGetData(set, "text", &data, &size, nullptr), B_OK);
		std::string found(static_cast<const char*>(data), size_t(size > 0 ? size - 1 : 0));
		EXPECT_TRUE(found == texts[0] || found == texts[1])
			<< "a set of " << found.size() << " bytes, starting " << found.substr(0, 8);
	}

	// A save killed before its rename leaves its temporary file: it is no
	// set, and the next save clears it.
	std::string folder = fSettings.Path() + "/user/_LP_" + kAppName;
	WriteWholeFile(folder + "/.killed.x7Yz09", "left");
	EXPECT_EQ(ListedSets(fApp), std::vector<std::string>{"killed"});
	ASSERT_EQ(PREFSaveSet(set), B_OK);
	EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"killed"});
	EXPECT_EQ(PREFDisposeSet(&set), B_OK);
}
