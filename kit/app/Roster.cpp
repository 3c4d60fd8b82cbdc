#include "kit/app/Roster.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "kit/app/Application.h"
#include "kit/app/RosterFolder.h"
#include "kit/storage/Path.h"

namespace {

const BRoster sRoster;

// An address the browser may be given: http, https, mailto or file, with
// printable characters only. Anything else (other schemes, options, text
// without a scheme) is refused.
bool IsBrowserAddress(const char* address)
{
	if (address == nullptr)
		return false;
	for (const char* p = address; *p != '\0'; p++) {
		const unsigned char c = static_cast<unsigned char>(*p);
		if (c < 0x20 || c == 0x7f)
			return false;
	}
	for (const char* scheme : {"http://", "https://", "mailto:", "file://"}) {
		const size_t length = strlen(scheme);
		if (strncasecmp(address, scheme, length) == 0 && address[length] != '\0')
			return true;
	}
	return false;
}

// The desktop's opener: the first program of $BROWSER, else xdg-open.
std::string BrowserProgram()
{
	const char* browser = getenv("BROWSER");
	std::string program = browser != nullptr ? browser : "";
	program = program.substr(0, program.find(':'));
	return program.empty() ? "xdg-open" : program;
}

extern "C" char** environ;

// Starts `program` with `arguments` and reaps it when it ends.
status_t Spawn(const std::string& program, const std::vector<std::string>& arguments, team_id* appTeam)
{
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	// The child starts with no signal blocked and the usual actions for the
	// signals the program handles itself.
	sigset_t none;
	sigemptyset(&none);
	sigset_t defaults;
	sigemptyset(&defaults);
	for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD})
		sigaddset(&defaults, signal);
	posix_spawnattr_setsigmask(&attributes, &none);
	posix_spawnattr_setsigdefault(&attributes, &defaults);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
	std::vector<char*> argv = {const_cast<char*>(program.c_str())};
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	pid_t pid = -1;
	const int error = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
	posix_spawnattr_destroy(&attributes);
	if (error != 0)
		return B_LAUNCH_FAILED_EXECUTABLE;
	std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
	if (appTeam != nullptr)
		*appTeam = team_id(pid);
	return B_OK;
}

void FillInfo(const RosterEntry& entry, app_info* info)
{
	*info = app_info();
	info->team = entry.team;
	info->thread = entry.team; // the main thread's id is the process id
	info->port = entry.port;
	info->flags = entry.flags;
	get_ref_for_path(entry.executable.c_str(), &info->ref);
	snprintf(info->signature, sizeof(info->signature), "%s", entry.signature.c_str());
}

std::string RealPath(const std::string& path)
{
	char* real = realpath(path.c_str(), nullptr);
	if (real == nullptr)
		return path;
	std::string result = real;
	free(real);
	return result;
}

// Starts a kit application and waits until it is in the roster.
status_t LaunchApplication(const std::string& executable, int argc, const char* const* args, team_id* appTeam)
{
	std::vector<std::string> arguments;
	for (int i = 0; i < argc && args != nullptr; i++) {
		if (args[i] == nullptr)
			return B_BAD_VALUE;
		arguments.push_back(args[i]);
	}
	team_id team = -1;
	status_t status = Spawn(executable, arguments, &team);
	if (status != B_OK)
		return status;
	const bigtime_t deadline = system_time() + kLaunchBound;
	RosterEntry entry;
	while (ReadRosterEntry(team, &entry) != B_OK) {
		if (process_start_time(team) < 0 || system_time() > deadline)
			return B_LAUNCH_FAILED;
		snooze(5000);
	}
	if (appTeam != nullptr)
		*appTeam = team;
	return B_OK;
}

} // namespace

const BRoster* be_roster = &sRoster;

app_info::app_info()
	: thread(-1), team(-1), port(-1), flags(0), signature{}
{
}

status_t BRoster::GetAppInfo(const char* signature, app_info* info) const
{
	if (signature == nullptr || info == nullptr)
		return B_BAD_VALUE;
	BApplication* app = be_app;
	if (app != nullptr && strcasecmp(app->Signature(), signature) == 0)
		return app->GetAppInfo(info);
	for (const RosterEntry& entry : RunningRosterEntries()) {
		if (strcasecmp(entry.signature.c_str(), signature) == 0) {
			FillInfo(entry, info);
			return B_OK;
		}
	}
	return B_ERROR;
}

status_t BRoster::GetAppInfo(const entry_ref* ref, app_info* info) const
{
	if (ref == nullptr || info == nullptr)
		return B_BAD_VALUE;
	BPath path(ref);
	if (path.InitCheck() != B_OK)
		return B_BAD_VALUE;
	const std::string wanted = RealPath(path.Path());
	for (const RosterEntry& entry : RunningRosterEntries()) {
		if (RealPath(entry.executable) == wanted) {
			FillInfo(entry, info);
			return B_OK;
		}
	}
	return B_ERROR;
}

status_t BRoster::GetRunningAppInfo(team_id team, app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	BApplication* app = be_app;
	if (app != nullptr && team == team_id(getpid()))
		return app->GetAppInfo(info);
	RosterEntry entry;
	if (ReadRosterEntry(team, &entry) != B_OK)
		return B_ERROR;
	FillInfo(entry, info);
	return B_OK;
}

status_t BRoster::Launch(const char* mimeType, int argc, const char* const* args, team_id* appTeam) const
{
	if (mimeType == nullptr)
		return B_BAD_VALUE;
	if (strcasecmp(mimeType, kBrowserSignature) == 0) {
		if (argc != 1 || args == nullptr || !IsBrowserAddress(args[0]))
			return B_BAD_VALUE;
		return Spawn(BrowserProgram(), {args[0]}, appTeam);
	}
	app_info running;
	if (GetAppInfo(mimeType, &running) == B_OK) {
		if (appTeam != nullptr)
			*appTeam = running.team;
		return B_ALREADY_RUNNING;
	}
	const std::string executable = KnownAppExecutable(mimeType);
	if (executable.empty())
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	return LaunchApplication(executable, argc, args, appTeam);
}

status_t BRoster::Launch(const entry_ref* ref, int argc, const char* const* args, team_id* appTeam) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	app_info running;
	if (GetAppInfo(ref, &running) == B_OK) {
		if (appTeam != nullptr)
			*appTeam = running.team;
		return B_ALREADY_RUNNING;
	}
	BPath path(ref);
	if (path.InitCheck() != B_OK)
		return B_BAD_VALUE;
	return LaunchApplication(path.Path(), argc, args, appTeam);
}
