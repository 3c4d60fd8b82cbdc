#pragma once

// BEntry names one entry of a folder by its absolute path. The entry itself
// need not exist (Exists() says whether it does), but its folder must. With
// `traverse`, an entry that is a symbolic link is replaced by the entry the
// link leads to; a dangling link then gives B_ENTRY_NOT_FOUND.

#include <string>

#include "kit/storage/Statable.h"

class BDirectory;
class BPath;
struct entry_ref;

class BEntry : public BStatable {
public:
	BEntry();
	explicit BEntry(const char* path, bool traverse = false);
	explicit BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const BDirectory* dir, const char* path, bool traverse = false);
	BEntry(const BEntry& other) = default;
	BEntry& operator=(const BEntry& other) = default;
	~BEntry() override = default;

	status_t InitCheck() const { return fStatus; }
	bool Exists() const;

	status_t SetTo(const char* path, bool traverse = false);
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	// A relative `path` is taken from `dir`.
	status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
	void Unset();

	// The entry itself (lstat).
	status_t GetStat(struct stat* st) const override;

	status_t GetRef(entry_ref* ref) const;
	status_t GetPath(BPath* path) const;
	// `buffer` holds at least B_FILE_NAME_LENGTH bytes.
	status_t GetName(char* buffer) const;
	// B_ENTRY_NOT_FOUND for the root folder.
	status_t GetParent(BEntry* parent) const;
	status_t GetParent(BDirectory* parent) const;

	// A relative `path` is taken from the entry's folder. Without `clobber`
	// an existing target gives B_FILE_EXISTS. The entry follows the move.
	status_t Rename(const char* path, bool clobber = false);
	// Moves into `dir`, under `path` (relative to `dir`) or the same name.
	status_t MoveTo(BDirectory* dir, const char* path = nullptr, bool clobber = false);
	// Unlinks a file or link, removes an empty folder. The entry stays set.
	status_t Remove();

	// The absolute path; "" when unset. (Kit extension.)
	const char* PathName() const { return fPath.c_str(); }

	bool operator==(const BEntry& other) const;
	bool operator!=(const BEntry& other) const { return !(*this == other); }

private:
	status_t MoveToPath(const std::string& target, bool clobber);

	std::string fPath;
	status_t fStatus;
};
