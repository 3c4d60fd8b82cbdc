#pragma once

// Attribute indices of a volume, and the query over one.
//
// Linux file systems keep no attribute indices, so the kit keeps them for
// the user: the index `name` of the volume with device number `device` is
// the text file
//   <user data folder>/lexiquette-kit/indices/<device in decimal>/<name>
// (see FindDirectory.h for the data folder; bytes of the name other than
// letters, digits, space, '-', '_' and a '.' that is not the first byte are
// written as %XX). Its lines:
//   LXQ-INDEX 1
//   type <type code, decimal>
//   flags <flags, decimal>
//   created <seconds since the epoch>
//   path <absolute path>      once for each file that was given the
//                             attribute while the index existed
// An index is therefore the user's, not the volume's: another user does not
// see it. All calls return B_OK or an error status.

#include <ctime>
#include <string>
#include <sys/types.h>
#include <vector>

#include "kit/support/SupportDefs.h"

struct index_info {
	uint32 type;
	off_t size;
	time_t modification_time;
	time_t creation_time;
	uid_t uid;
	gid_t gid;
};

// B_FILE_EXISTS when the index exists already.
status_t fs_create_index(dev_t device, const char* name, uint32 type, uint32 flags);
status_t fs_remove_index(dev_t device, const char* name);
// B_ENTRY_NOT_FOUND when there is no such index.
status_t fs_stat_index(dev_t device, const char* name, index_info* info);

// The files of `device` that carry the attribute `name` now, as far as the
// index saw them being given it; B_ENTRY_NOT_FOUND without the index.
status_t fs_query_index(dev_t device, const char* name, std::vector<std::string>* paths);

// The devices that have at least one index of the user's, in increasing
// order: the volumes a query over all volumes looks at.
std::vector<dev_t> fs_indexed_devices();

// The device of the file system holding `path`, or a negative status
// (test with `int64(result) < 0`).
dev_t dev_for_path(const char* path);
