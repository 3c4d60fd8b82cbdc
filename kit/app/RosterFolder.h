#pragma once

// The per-user roster of running applications, kept in a folder only the
// user may enter: $XDG_RUNTIME_DIR/lexiquette-kit when XDG_RUNTIME_DIR names
// a folder of the user's, else /tmp/lexiquette-kit-<uid>. A folder that is
// not the user's own, is a link, or may be entered by others is refused.
//
// Each running application has two files there, named after its process id:
//   <pid>.app    its entry (below), replaced whole by SafeFileWriter
//   <pid>.sock   the Unix socket it receives messages on (ProcessTransport.h)
// An entry's lines:
//   LXQ-ROSTER 1
//   signature <the application's signature>
//   team <process id>
//   start <the process's start time: field 22 of /proc/<pid>/stat>
//   port <the application looper's token>
//   flags <launch flags, decimal>
//   exe <absolute path of the executable>
// An entry counts only while a process with that id runs and started at the
// recorded time, so a process id reused by a new process is never taken for
// the old application; stale entries are removed when they are found.
//
// Programs that ran once are remembered, so that they can be launched by
// signature: <user data folder>/lexiquette-kit/apps/<signature, escaped>
// holds the executable's path.
//
// Any thread may call these; they keep no state in memory.

#include <string>
#include <string_view>
#include <vector>

#include "kit/support/SupportDefs.h"

struct RosterEntry {
	std::string signature;
	int32 team = -1;
	int64 startTime = -1;
	int32 port = -1;
	uint32 flags = 0;
	std::string executable;
};

// The roster folder, made when missing. B_NOT_ALLOWED for a folder that is
// not safely the user's, B_NAME_TOO_LONG when a socket path would not fit.
status_t roster_folder(std::string* path);
std::string roster_socket_path(const std::string& folder, int32 team);

// The start time of a running process, or -1 when there is none.
int64 process_start_time(int32 team);
// This process's start time, read once (again after a fork).
int64 own_process_start_time();

std::string FormatRosterEntry(const RosterEntry& entry);
// False for anything that is not a whole, well-formed entry.
bool ParseRosterEntry(std::string_view text, RosterEntry* entry);

status_t WriteRosterEntry(const RosterEntry& entry);
void RemoveRosterEntry(int32 team);
// The entry of a running application: B_BAD_TEAM_ID when there is none or
// it is stale.
status_t ReadRosterEntry(int32 team, RosterEntry* entry);
std::vector<RosterEntry> RunningRosterEntries();

// The executable remembered for `signature` (case does not matter).
void RecordKnownApp(const std::string& signature, const std::string& executable);
std::string KnownAppExecutable(const std::string& signature);
