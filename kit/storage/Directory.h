#pragma once

// BDirectory is an open folder. Its entries are walked in directory order:
// the order the folder's stream gives them (readdir), "." and ".." left
// out. The walk's position is this object's; Rewind starts it again, and
// CountEntries does not move it. A link to a folder is followed.

#include <dirent.h>

#include "kit/storage/Node.h"

class BEntry;
class BFile;
struct entry_ref;

class BDirectory : public BNode {
public:
	BDirectory();
	explicit BDirectory(const char* path);
	explicit BDirectory(const entry_ref* ref);
	explicit BDirectory(const BEntry* entry);
	BDirectory(const BDirectory* dir, const char* path);
	BDirectory(const BDirectory& other);
	BDirectory& operator=(const BDirectory& other);
	~BDirectory() override;

	status_t SetTo(const char* path);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset();

	// The next entry; B_ENTRY_NOT_FOUND at the end of the folder, another
	// error when reading the folder fails.
	status_t GetNextEntry(BEntry* entry, bool traverse = false);
	status_t GetNextRef(entry_ref* ref);
	// Copies at most `count` (here: one) entries into `buffer` of `length`
	// bytes; returns the number copied, 0 at the end, or an error.
	int32 GetNextDirents(struct dirent* buffer, size_t length, int32 count = INT32_MAX);
	status_t Rewind();
	int32 CountEntries() const;

	// `path` is relative to this folder or absolute; `nodeFlags` is a mask
	// of node_flavor values the entry must match.
	bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
	bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;
	// B_ENTRY_NOT_FOUND when there is no such entry.
	status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
	status_t GetEntry(BEntry* entry) const;
	bool IsRootDirectory() const;

	// Creates a file (read-write; an existing one is emptied unless
	// `failIfExists`) or a folder (mode 0777 less the umask) at `path`;
	// the out object may be null.
	status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);
	status_t CreateDirectory(const char* path, BDirectory* dir);

private:
	status_t OpenFolder(const char* path);
	std::string ChildPath(const char* path) const;
	status_t NextName(std::string* name);

	DIR* fStream;
};

// Creates the folder `path` and every missing folder above it with `mode`
// (less the umask). B_OK when it exists as a folder afterwards.
status_t create_directory(const char* path, mode_t mode);
