// Launching the web browser: the address reaches the desktop's opener as
// one argument, never through a shell; other addresses are refused. A fake
// opener records its arguments.

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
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
		// Writes its arguments, one per line after their count, then
		// renames the record so that the test never reads half of it.
		for (const char* name : {"browser", "xdg-open"}) {
			std::string path = fFolder + "/" + name;
			std::ofstream script(path);
			script << "#!/bin/sh\n{ echo \"" << name << " $#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \""
				   << fRecord << ".tmp\" && mv \"" << fRecord << ".tmp\" \"" << fRecord << "\"\n";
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

	// What the opener recorded, once it has; empty at the bound.
	std::string Recorded()
	{
		for (bigtime_t start = system_time(); system_time() - start < 10000000; snooze(10000)) {
			std::ifstream in(fRecord);
			if (in) {
				std::stringstream text;
				text << in.rdbuf();
				unlink(fRecord.c_str());
				return text.str();
			}
		}
		return "";
	}

	std::string fFolder;
	std::string fRecord;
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
	EXPECT_EQ(be_roster->Launch(nullptr, 1, &address), B_BAD_VALUE);
	EXPECT_EQ(be_roster->Launch("application/x-vnd.Other", 1, &address), B_LAUNCH_FAILED_APP_NOT_FOUND);
	setenv("BROWSER", (fFolder + "/missing").c_str(), 1);
	EXPECT_EQ(be_roster->Launch(kBrowserSignature, 1, &address), B_LAUNCH_FAILED_EXECUTABLE);

	// Nothing refused was started.
	std::ifstream record(fRecord);
	EXPECT_FALSE(record.good());
}
