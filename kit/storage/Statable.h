#pragma once

// BStatable: what a node or an entry can say about itself through stat().
// A BEntry reports the entry itself (a link as a link); a BNode the node it
// has open.

#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>

#include "kit/storage/StorageDefs.h"

class BVolume;

class BStatable {
public:
	virtual ~BStatable() = default;

	virtual status_t GetStat(struct stat* st) const = 0;

	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;

	status_t GetNodeRef(node_ref* ref) const;
	status_t GetModificationTime(time_t* mtime) const;
	status_t GetSize(off_t* size) const;
	status_t GetPermissions(mode_t* permissions) const;
	status_t GetVolume(BVolume* volume) const;
};
