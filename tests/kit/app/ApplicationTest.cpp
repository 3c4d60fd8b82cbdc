#include "kit/app/Application.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "kit/app/Message.h"
#include "kit/app/Roster.h"
#include "kit/storage/EntryRef.h"

namespace {

constexpr const char* kSignature = "application/x-vnd.lxq-kit-test";

// Aborts the test program when Run() has not returned in time, so that a
// broken quit fails loudly instead of hanging.
class RunWatchdog {
public:
	RunWatchdog()
		: fThread([this] {
			  std::unique_lock<std::mutex> guard(fMutex);
			  if (!fDone.wait_for(guard, std::chrono::seconds(10), [this] { return fFinished; })) {
				  fprintf(stderr, "BApplication::Run() did not return within 10 s\n");
				  abort();
			  }
		  })
	{
	}
	~RunWatchdog()
	{
		{
			std::lock_guard<std::mutex> guard(fMutex);
			fFinished = true;
		}
		fDone.notify_all();
		fThread.join();
	}

private:
	std::mutex fMutex;
	std::condition_variable fDone;
	bool fFinished = false;
	std::thread fThread;
};

// Counts its hooks; quits as each test asks.
class TestApp : public BApplication {
public:
	explicit TestApp(status_t* error = nullptr)
		: BApplication(kSignature, error), start(std::chrono::steady_clock::now())
	{
	}

	void ReadyToRun() override
	{
		readyCount++;
		readyAfterRefs = refsCount > 0;
		start = std::chrono::steady_clock::now();
		if (onReady)
			onReady(this);
	}

	void RefsReceived(BMessage* message) override
	{
		refsCount++;
		entry_ref ref;
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
			refs.push_back(ref.Path());
	}

	void Pulse() override
	{
		pulses++;
		if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(200))
			Quit();
	}

	bool QuitRequested() override { return allowQuit; }

	int readyCount = 0;
	int refsCount = 0;
	bool readyAfterRefs = false;
	std::vector<std::string> refs;
	int pulses = 0;
	bool allowQuit = true;
	std::chrono::steady_clock::time_point start;
	void (*onReady)(TestApp*) = nullptr;
};

class ApplicationTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		char program[] = "program";
		char* argv[] = {program};
		BApplication::SetCommandLineArgs(1, argv);
	}
	void TearDown() override { BApplication::SetCommandLineArgs(0, nullptr); }
};

TEST_F(ApplicationTest, SignatureMustBeAnApplicationType)
{
	const char* bad[] = {nullptr, "", "text/plain", "application/", "application/a b", "application/x/y"};
	for (const char* signature : bad) {
		status_t status = B_OK;
		BApplication app(signature, &status);
		EXPECT_EQ(status, B_BAD_VALUE) << (signature != nullptr ? signature : "(null)");
		EXPECT_EQ(be_app, nullptr);
	}
	status_t status = B_ERROR;
	{
		TestApp app(&status);
		EXPECT_EQ(status, B_OK);
		EXPECT_EQ(be_app, &app);
		EXPECT_TRUE(be_app_messenger.IsValid());
		status_t second = B_OK;
		BApplication other("application/x-vnd.other", &second);
		EXPECT_EQ(second, B_ALREADY_RUNNING);
		EXPECT_EQ(be_app, &app);
	}
	EXPECT_EQ(be_app, nullptr);
	EXPECT_FALSE(be_app_messenger.IsValid());
}

TEST_F(ApplicationTest, RunReturnsAfterQuitFromAnotherThread)
{
	TestApp app;
	std::thread quitter([] {
		// Repeated sends also check that ReadyToRun runs only once.
		BMessage reply;
		ASSERT_EQ(be_app_messenger.SendMessage(B_READY_TO_RUN, &reply), B_OK);
		be_app->Quit();
	});
	RunWatchdog watchdog;
	EXPECT_EQ(app.Run(), int32(gettid()));
	quitter.join();
	EXPECT_EQ(app.readyCount, 1);
	EXPECT_FALSE(app.IsLaunching());
}

TEST_F(ApplicationTest, QuitRequestedDecidesWhetherRunEnds)
{
	TestApp app;
	app.allowQuit = false;
	bool firstResult = true;
	bool secondResult = false;
	std::thread asker([&] {
		BMessage reply;
		ASSERT_EQ(be_app_messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
		reply.FindBool("result", &firstResult);
		app.allowQuit = true; // read on the app's thread after the next message is queued
		ASSERT_EQ(be_app_messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
		reply.FindBool("result", &secondResult);
	});
	RunWatchdog watchdog;
	app.Run();
	asker.join();
	EXPECT_FALSE(firstResult) << "the refused quit request was reported as accepted";
	EXPECT_TRUE(secondResult);
}

TEST_F(ApplicationTest, PulsesArriveAtTheSetRate)
{
	TestApp app;
	app.SetPulseRate(10000);
	EXPECT_EQ(app.PulseRate(), 10000);
	RunWatchdog watchdog;
	app.Run(); // Pulse quits after 200 ms
	EXPECT_GE(app.pulses, 5);
	EXPECT_LE(app.pulses, 40) << "pulses came much faster than asked";
}

TEST_F(ApplicationTest, CommandLineFilesReachRefsReceivedBeforeReadyToRun)
{
	std::filesystem::path dir = std::filesystem::temp_directory_path()
		/ ("lxq-app-test-" + std::to_string(getpid()));
	std::filesystem::create_directories(dir);
	std::string first = (dir / "one.txt").string();
	std::string second = (dir / "two.txt").string();
	for (const std::string& path : {first, second})
		fclose(fopen(path.c_str(), "w"));
	std::string missing = (dir / "missing.txt").string();
	std::vector<std::string> args = {"program", first, missing, "--flag", second};
	std::vector<char*> argv;
	for (std::string& arg : args)
		argv.push_back(arg.data());
	BApplication::SetCommandLineArgs(int(argv.size()), argv.data());

	TestApp app;
	app.onReady = [](TestApp* self) { self->Quit(); };
	RunWatchdog watchdog;
	app.Run();
	EXPECT_EQ(app.refsCount, 1);
	EXPECT_TRUE(app.readyAfterRefs);
	EXPECT_EQ(app.refs, (std::vector<std::string>{first, second}));
	std::filesystem::remove_all(dir);
}

TEST_F(ApplicationTest, AppInfoNamesTheRunningExecutable)
{
	TestApp app;
	app_info info;
	ASSERT_EQ(app.GetAppInfo(&info), B_OK);
	char exe[PATH_MAX];
	ASSERT_NE(realpath("/proc/self/exe", exe), nullptr);
	EXPECT_EQ(info.ref.Path(), exe);
	EXPECT_STREQ(info.ref.name, "kit_app_tests");
	EXPECT_STREQ(info.signature, kSignature);
	EXPECT_EQ(info.team, getpid());
	EXPECT_EQ(info.thread, int32(gettid()));

	app_info byRoster;
	ASSERT_EQ(be_roster->GetAppInfo(kSignature, &byRoster), B_OK);
	EXPECT_EQ(byRoster.ref, info.ref);
	EXPECT_EQ(be_roster->GetAppInfo("application/x-vnd.nobody", &byRoster), B_ERROR);
}

} // namespace
