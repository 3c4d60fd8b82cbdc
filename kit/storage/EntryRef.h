#pragma once

// entry_ref names a file system entry: the device and directory it lives in
// and its leaf name. On Linux a directory cannot be opened by its inode, so
// the reference also keeps the entry's absolute path, which is what the
// storage classes open; device, directory and name are what makes two
// references equal.
//
// Flattened form (used inside messages), all integers big-endian:
//   int64 device, int64 directory inode, uint32 path length, path bytes
//   (no terminating 0). The name is the path's last component.

#include <string>
#include <sys/types.h>

#include "kit/support/SupportDefs.h"

struct entry_ref {
	entry_ref();
	entry_ref(dev_t device, ino_t directory, const char* name);
	entry_ref(const entry_ref& other);
	entry_ref& operator=(const entry_ref& other);
	~entry_ref();

	status_t set_name(const char* name);

	bool operator==(const entry_ref& other) const;
	bool operator!=(const entry_ref& other) const { return !(*this == other); }

	dev_t device;
	ino_t directory;
	char* name;

	// The absolute path of the entry; empty when the reference is unset.
	const std::string& Path() const { return path; }
	// Sets the reference to the entry at an absolute or relative path. The
	// entry itself need not exist, its directory must. B_OK or an error.
	status_t SetToPath(const char* path);

	// Appends the flattened form to `out`.
	void FlattenTo(std::string& out) const;
	// Reads a flattened reference from exactly `size` bytes; B_BAD_DATA when
	// the bytes are not one.
	status_t UnflattenFrom(const void* data, size_t size);

private:
	std::string path;
};

// Makes a reference for `path`; B_OK or an error.
status_t get_ref_for_path(const char* path, entry_ref* ref);
