#pragma once

// BPath holds an absolute path. Relative paths are taken from the working
// folder and "." and ".." are always resolved lexically; `normalize` also
// resolves symbolic links in the folder part, which must then exist.
// An unset or failed path has a null Path().

#include <string>

#include "kit/support/SupportDefs.h"

class BDirectory;
class BEntry;
struct entry_ref;

class BPath {
public:
	BPath();
	BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
	BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
	explicit BPath(const BEntry* entry);
	explicit BPath(const entry_ref* ref);
	BPath(const BPath& other) = default;
	BPath& operator=(const BPath& other) = default;
	BPath& operator=(const char* path);
	~BPath() = default;

	status_t InitCheck() const { return fStatus; }

	// `leaf` is a relative path appended to `dir`; an absolute leaf is
	// B_BAD_VALUE.
	status_t SetTo(const char* dir, const char* leaf = nullptr, bool normalize = false);
	status_t SetTo(const BDirectory* dir, const char* leaf, bool normalize = false);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const entry_ref* ref);
	status_t Append(const char* path, bool normalize = false);
	void Unset();

	const char* Path() const { return fStatus == B_OK ? fPath.c_str() : nullptr; }
	// The last component; "" for "/"; null when unset.
	const char* Leaf() const;
	// B_ENTRY_NOT_FOUND for "/".
	status_t GetParent(BPath* parent) const;

	bool operator==(const BPath& other) const;
	bool operator==(const char* path) const;
	bool operator!=(const BPath& other) const { return !(*this == other); }
	bool operator!=(const char* path) const { return !(*this == path); }

private:
	std::string fPath;
	status_t fStatus;
};
