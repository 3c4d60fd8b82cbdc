#include "kit/app/Application.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kit/app/ChangeNotice.h"
#include "kit/app/Message.h"
#include "kit/app/ProcessTransport.h"
#include "kit/app/TokenSpace.h"
#include "kit/storage/EntryRef.h"

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace {

constexpr bigtime_t kDefaultPulseRate = 500000;

std::mutex sArgsMutex;
bool sArgsGiven = false;
std::vector<std::string> sArgs;

// A MIME type "application/<subtype>": the subtype is a non-empty token of
// printable characters other than the MIME specials.
bool IsValidAppSignature(const char* signature)
{
	static const char kPrefix[] = "application/";
	if (signature == nullptr || strlen(signature) >= B_MIME_TYPE_LENGTH
		|| strncasecmp(signature, kPrefix, sizeof(kPrefix) - 1) != 0)
		return false;
	const char* subtype = signature + sizeof(kPrefix) - 1;
	if (*subtype == '\0')
		return false;
	for (const char* c = subtype; *c != '\0'; c++) {
		unsigned char ch = static_cast<unsigned char>(*c);
		if (ch <= 32 || ch >= 127 || strchr("()<>@,;:\\\"/[]?=", ch) != nullptr)
			return false;
	}
	return true;
}

// The process's arguments: those given to SetCommandLineArgs, else
// /proc/self/cmdline (NUL-separated).
std::vector<std::string> CommandLineArgs()
{
	{
		std::lock_guard<std::mutex> guard(sArgsMutex);
		if (sArgsGiven)
			return sArgs;
	}
	std::vector<std::string> args;
	std::ifstream in("/proc/self/cmdline", std::ios::binary);
	std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	size_t start = 0;
	while (start < all.size()) {
		size_t end = all.find('\0', start);
		if (end == std::string::npos)
			end = all.size();
		args.push_back(all.substr(start, end - start));
		start = end + 1;
	}
	return args;
}

} // namespace

BApplication::BApplication(const char* signature, status_t* error)
	: BLooper(signature != nullptr ? signature : "application")
{
	if (!IsValidAppSignature(signature))
		fInitStatus = B_BAD_VALUE;
	else if (be_app != nullptr)
		fInitStatus = B_ALREADY_RUNNING;
	if (signature != nullptr)
		fSignature = signature;
	fPort->thread = int32(gettid());
	SetPulseInterval(kDefaultPulseRate);
	if (fInitStatus == B_OK) {
		be_app = this;
		be_app_messenger = BMessenger(nullptr, this);
		// Other processes find the application in the roster; without it
		// the application runs on, unreachable from them.
		StartProcessLink(fSignature.c_str(), Token(), B_SINGLE_LAUNCH);
	}
	if (error != nullptr)
		*error = fInitStatus;
}

BApplication::~BApplication()
{
	if (be_app == this) {
		StopProcessLink();
		be_app = nullptr;
		be_app_messenger = BMessenger();
	}
}

void BApplication::SetCommandLineArgs(int argc, char** argv)
{
	std::lock_guard<std::mutex> guard(sArgsMutex);
	sArgs.clear();
	sArgsGiven = argc > 0 && argv != nullptr;
	for (int i = 0; sArgsGiven && i < argc; i++)
		sArgs.push_back(argv[i] != nullptr ? argv[i] : "");
}

// #pragma mark - running

thread_id BApplication::Run()
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (fRunning.exchange(true))
		return B_BAD_THREAD_STATE;
	fRunCalled = true;
	fPort->thread = int32(gettid());
	if (!fTerminating)
		QueueLaunchMessages();
	if (IsLocked())
		Unlock(); // the lock taken at construction
	ChangeNotice::Note();
	Loop();
	ReleaseLocks();
	fRunning = false;
	ChangeNotice::Note(); // the loop has ended
	return Thread();
}

void BApplication::ReleaseLocks()
{
	for (int32 count = IsLocked() ? CountLocks() : 0; count > 0; count--)
		Unlock();
}

void BApplication::QueueLaunchMessages()
{
	std::vector<std::string> args = CommandLineArgs();
	BMessage refs(B_REFS_RECEIVED);
	for (size_t i = 1; i < args.size(); i++) {
		struct stat st;
		entry_ref ref;
		if (stat(args[i].c_str(), &st) == 0 && get_ref_for_path(args[i].c_str(), &ref) == B_OK)
			refs.AddRef("refs", &ref);
	}
	if (refs.HasRef("refs"))
		PostMessage(&refs, this);
	PostMessage(B_READY_TO_RUN, this);
}

void BApplication::Quit()
{
	if (!fRunning) {
		fTerminating = true;
		return;
	}
	if (int32(gettid()) == Thread()) {
		fTerminating = true;
		return;
	}
	PostMessage(kQuitMessage, this);
	ReleaseLocks();
}

bool BApplication::QuitRequested()
{
	return true;
}

// #pragma mark - dispatching

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	switch (message->what) {
		case B_PULSE:
			Pulse();
			break;
		case B_READY_TO_RUN:
			if (!fReadyToRunCalled) {
				fReadyToRunCalled = true;
				ReadyToRun();
				fReadyToRunDone = true;
			}
			break;
		case B_REFS_RECEIVED:
			RefsReceived(message);
			break;
		case B_ARGV_RECEIVED:
			HandleArgv(message);
			break;
		case B_ABOUT_REQUESTED:
			AboutRequested();
			break;
		default:
			BLooper::DispatchMessage(message, handler);
			break;
	}
}

void BApplication::HandleArgv(BMessage* message)
{
	int32 argc = 0;
	if (message->FindInt32("argc", &argc) != B_OK || argc <= 0)
		return;
	std::vector<std::string> args;
	const char* arg = nullptr;
	for (int32 i = 0; i < argc && message->FindString("argv", i, &arg) == B_OK; i++)
		args.push_back(arg);
	std::vector<char*> argv;
	for (std::string& s : args)
		argv.push_back(s.data());
	argv.push_back(nullptr);
	ArgvReceived(int32(args.size()), argv.data());
}

void BApplication::ReadyToRun()
{
}

void BApplication::ArgvReceived(int32, char**)
{
}

void BApplication::RefsReceived(BMessage*)
{
}

void BApplication::AboutRequested()
{
}

void BApplication::Pulse()
{
}

void BApplication::SetPulseRate(bigtime_t rate)
{
	SetPulseInterval(rate);
}

bigtime_t BApplication::PulseRate() const
{
	return PulseInterval();
}

// #pragma mark - information

status_t BApplication::GetAppInfo(app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	*info = app_info();
	info->thread = Thread();
	info->team = Team();
	info->port = Token();
	info->flags = B_MULTIPLE_LAUNCH;
	strncpy(info->signature, fSignature.c_str(), sizeof(info->signature) - 1);
	char path[PATH_MAX];
	if (realpath("/proc/self/exe", path) == nullptr)
		return status_for_errno(errno);
	return get_ref_for_path(path, &info->ref);
}
