#pragma once

// app_info describes a running application; BRoster answers questions about
// running applications. For now only this process's own application is
// known (be_app): asking about any other gives B_ERROR.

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
};

extern const BRoster* be_roster;
