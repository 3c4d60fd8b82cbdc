// Launching the web browser: the address reaches the desktop's opener as
// one argument, never through a shell; other addresses are refused. A fake
// opener records its arguments.

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/app/Roster.h"
#include "kit/kernel/OS.h"

namespace {

class RosterLaunchTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		char folder[] = "/tmp/roster-launch-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		fFolder = folder;
		fRecord = fFolder + "/argv";
		fDone = fFolder + "/done";
		ASSERT_EQ(mkfifo(fDone.c_str(), 0600), 0);
		// Writes its arguments, one per line after their count, renames the
		// record so that the test never reads half of it, then says so
		// through the pipe the test waits on.
		for (const char* name : {"browser", "xdg-open"}) {
			std::string path = fFolder + "/" + name;
			std::ofstream script(path);
			script << "#!/bin/sh\n{ echo \"" << name << " $#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \""
				   << fRecord << ".tmp\" && mv \"" << fRecord << ".tmp\" \"" << fRecord << "\"\necho done > \"" << fDone
				   << "\"\n";
			script.close();
			chmod(path.c_str(), 0755);
		}
		const char* path = getenv("PATH");
		fSavedPath = path != nullptr ? path : "";
		setenv("PATH", (fFolder + ":" + fSavedPath).c_str(), 1);
		const char* browser = getenv("BROWSER");
		fHadBrowser = browser != nullptr;
		fSavedBrowser = fHadBrowser ? browser : "";
		unsetenv("BROWSER");
	}

	void TearDown() override
	{
		setenv("PATH", fSavedPath.c_str(), 1);
		if (fHadBrowser)
			setenv("BROWSER", fSavedBrowser.c_str(), 1);
		else
			unsetenv("BROWSER");
		std::string command = "rm -rf '" + fFolder + "'";
		[[maybe_unused]] int ignored = system(command.c_str());
	}

	// What the opener recorded, once it says it has; empty at the bound.
	std::string Recorded()
	{
		int done = open(fDone.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
		if (done < 0)
			return "";
		// The opener's "done" is read, so that nothing of it is left in the
		// pipe for the next call to take; an end of file without it (no
		// writer yet, or the last one gone) is waited through.
		bool said = false;
		const bigtime_t deadline = system_time() + 10000000;
		for (bigtime_t left; !said && (left = deadline - system_time()) > 0;) {
			pollfd ready = {done, POLLIN, 0};
			if (poll(&ready, 1, int(left / 1000) + 1) != 1)
				break;
			char said_text[16];
			said = read(done, said_text, sizeof(said_text)) > 0;
		}
		close(done);
		if (!said)
			return "";
		std::ifstream in(fRecord);
		std::stringstream text;
		text << in.rdbuf();
		unlink(fRecord.c_str());
		return text.str();
	}

	std::string fFolder;
	std::string fRecord;
	std::string fDone;
	std::string fSavedPath;
	std::string fSavedBrowser;
	bool fHadBrowser = false;
};

} // namespace

TEST_F(RosterLaunchTest, TheAddressIsTheOpenersOneArgument)
{
	const char* addresses[] = {
		"https://example.org/a b?q=$(echo injected)&r=`id`;echo",
		"http://example.org/'quoted'\"",
		"mailto:someone@example.org?subject=Hi there",
		"FILE:///tmp/a file.txt",
	};
	for (const char* address : addresses) {
		SCOPED_TRACE(address);
		team_id team = -1;
		ASSERT_EQ(be_roster->Launch(kBrowserSignature, 1, &address, &team), B_OK);
		EXPECT_GT(team, 0);
		EXPECT_EQ(Recorded(), std::string("xdg-open 1\n") + address + "\n");
	}

	// $BROWSER, the first of its programs, comes before xdg-open.
	setenv("BROWSER", (fFolder + "/browser:xdg-open").c_str(), 1);
	const char* address = "https://example.org/";
	ASSERT_EQ(be_roster->Launch("application/x-vnd.be-npos", 1, &address), B_OK);
	EXPECT_EQ(Recorded(), "browser 1\nhttps://example.org/\n");
}

TEST_F(RosterLaunchTest, OtherAddressesAndSignaturesAreRefused)
{
	const char* refused[] = {
		"javascript:alert(1)", "ftp://example.org/", "--new-window", "-h", "example.org", "", "https://",
		"http://example.org/\nsecond line", "file:///tmp/\x1b[2J", "data:text/html,<b>x</b>",
	};
	for (const char* address : refused) {
		SCOPED_TRACE(address);
		EXPECT_EQ(be_roster->Launch(kBrowserSignature, 1, &address), B_BAD_VALUE);
	}
	const char* address = "https://example.org/";
	const char* two[] = {address, address};
	EXPECT_EQ(be_roster->Launch(kBrowserSignature, 2, two), B_BAD_VALUE);
	EXPECT_EQ(be_roster->Launch(kBrowserSignature, 1, nullptr), B_BAD_VALUE);
	EXPECT_EQ(be_roster->Launch(static_cast<const char*>(nullptr), 1, &address), B_BAD_VALUE);
	EXPECT_EQ(be_roster->Launch("application/x-vnd.Other", 1, &address), B_LAUNCH_FAILED_APP_NOT_FOUND);
	setenv("BROWSER", (fFolder + "/missing").c_str(), 1);
	EXPECT_EQ(be_roster->Launch(kBrowserSignature, 1, &address), B_LAUNCH_FAILED_EXECUTABLE);

	// Nothing refused was started.
	std::ifstream record(fRecord);
	EXPECT_FALSE(record.good());
}
