#include "kit/app/Roster.h"

#include <csignal>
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

// Starts `program` with `argument` and reaps it when it ends.
status_t Spawn(const std::string& program, const char* argument, team_id* appTeam)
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
	std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(argument), nullptr};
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
	if (app == nullptr || strcasecmp(app->Signature(), signature) != 0)
		return B_ERROR;
	return app->GetAppInfo(info);
}

status_t BRoster::GetRunningAppInfo(team_id team, app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	BApplication* app = be_app;
	if (app == nullptr || team != team_id(getpid()))
		return B_ERROR;
	return app->GetAppInfo(info);
}

status_t BRoster::Launch(const char* mimeType, int argc, const char* const* args, team_id* appTeam) const
{
	if (mimeType == nullptr)
		return B_BAD_VALUE;
	if (strcasecmp(mimeType, kBrowserSignature) != 0)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	if (argc != 1 || args == nullptr || !IsBrowserAddress(args[0]))
		return B_BAD_VALUE;
	return Spawn(BrowserProgram(), args[0], appTeam);
}
