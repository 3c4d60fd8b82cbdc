#pragma once

// app_info describes a running application; BRoster answers questions about
// running applications: this process's own (be_app) and those of the user's
// roster (RosterFolder.h), which lists every running kit application.

#include "kit/kernel/OS.h"
#include "kit/storage/EntryRef.h"
#include "kit/support/SupportDefs.h"

typedef int32 port_id;

#ifndef B_MIME_TYPE_LENGTH
#define B_MIME_TYPE_LENGTH 241
#endif

// Launch flags of app_info::flags.
enum : uint32 {
	B_SINGLE_LAUNCH = 0x0,
	B_MULTIPLE_LAUNCH = 0x1,
	B_EXCLUSIVE_LAUNCH = 0x2,
	B_LAUNCH_MASK = 0x3,
	B_BACKGROUND_APP = 0x4,
	B_ARGV_ONLY = 0x8,
};

struct app_info {
	app_info();

	thread_id thread; // the application's main thread
	team_id team; // the process id
	port_id port; // the application looper's token
	uint32 flags;
	entry_ref ref; // the executable
	char signature[B_MIME_TYPE_LENGTH];
};

class BRoster {
public:
	// B_BAD_VALUE for null arguments; B_ERROR when no running application
	// has that signature (case does not matter) or team.
	status_t GetAppInfo(const char* signature, app_info* info) const;
	status_t GetRunningAppInfo(team_id team, app_info* info) const;
	// The running application whose executable is `ref`.
	status_t GetAppInfo(const entry_ref* ref, app_info* info) const;

	// Starts the application of `mimeType` with `argc` arguments, without
	// waiting for it; its process id goes to *appTeam (when given). Known:
	// the web browser's signature (kBrowserSignature), which runs $BROWSER
	// (the first of its colon-separated programs) or else xdg-open, with one
	// argument, the address: an http, https, mailto or file address without
	// control characters. The program is started directly, never through a
	// shell. B_BAD_VALUE for a missing or refused argument,
	// B_LAUNCH_FAILED_APP_NOT_FOUND for an unknown signature,
	// B_LAUNCH_FAILED_EXECUTABLE when the program cannot be started.
	//
	// Any other signature is a kit application: when one runs already, its
	// process id goes to *appTeam and the result is B_ALREADY_RUNNING;
	// otherwise the executable it last ran from is started with the
	// arguments, and Launch returns once the new process is in the roster
	// (B_LAUNCH_FAILED when it ends or takes longer than kLaunchBound).
	status_t Launch(const char* mimeType, int argc, const char* const* args, team_id* appTeam = nullptr) const;
	// The same for the application in the executable `ref`.
	status_t Launch(const entry_ref* ref, int argc, const char* const* args, team_id* appTeam = nullptr) const;
};

// How long Launch waits for a started application to join the roster.
inline constexpr bigtime_t kLaunchBound = 10000000;

// The signature of the system's web browser.
inline constexpr const char* kBrowserSignature = "application/x-vnd.Be-NPOS";

extern const BRoster* be_roster;
