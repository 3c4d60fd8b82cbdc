/*
 * Keeps an absolute path with a status and runs file system calls on that path. No descriptor is
 * held, so what the path leads to can change between two calls. The SetTo forms end in the one
 * that takes a plain path, which checks the folder and sets fPath last. Rename and MoveTo each
 * build a target path and share MoveToPath.
 */
#include "kit/storage/Entry.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "kit/storage/Directory.h"
#include "kit/storage/EntryRef.h"
#include "kit/storage/Path.h"
#include "kit/storage/StoragePrivate.h"

using storage_private::AbsolutePath;
using storage_private::LastError;
using storage_private::ParentOf;

BEntry::BEntry()
	: fStatus(B_NO_INIT)
{
}

BEntry::BEntry(const char* path, bool traverse)
	: fStatus(B_NO_INIT)
{
	SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse)
	: fStatus(B_NO_INIT)
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse)
	: fStatus(B_NO_INIT)
{
	SetTo(dir, path, traverse);
}

bool BEntry::Exists() const
{
	struct stat st;
	return GetStat(&st) == B_OK;
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	Unset();
	if (path == nullptr || path[0] == '\0')
		return fStatus = B_BAD_VALUE;
	std::string absolute = AbsolutePath(path);
	// The limit includes the terminating 0, so a path of exactly B_PATH_NAME_LENGTH bytes is
	// already too long.
	if (absolute.size() >= B_PATH_NAME_LENGTH)
		return fStatus = B_NAME_TOO_LONG;
	struct stat st;
	// A missing entry is no error here: lstat fails and the path is kept. For a link, realpath
	// resolves the links in the whole path, not just the last one, and fails when the link
	// dangles.
	if (traverse && lstat(absolute.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
		char resolved[PATH_MAX];
		if (realpath(absolute.c_str(), resolved) == nullptr)
			return fStatus = LastError();
		absolute = resolved;
	}
	// The root has no folder above it to check. For other paths stat follows links, so a parent
	// reached through a link to a folder is accepted.
	if (absolute != "/") {
		if (stat(ParentOf(absolute).c_str(), &st) != 0)
			return fStatus = LastError();
		if (!S_ISDIR(st.st_mode))
			return fStatus = B_NOT_A_DIRECTORY;
	}
	fPath = absolute;
	return fStatus = B_OK;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	Unset();
	if (ref == nullptr || ref->Path().empty())
		return fStatus = B_BAD_VALUE;
	return SetTo(ref->Path().c_str(), traverse);
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
	Unset();
	// An absolute path does not need the folder, so dir may be null or unset in this case.
	if (path != nullptr && path[0] == '/')
		return SetTo(path, traverse);
	if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr)
		return fStatus = B_BAD_VALUE;
	std::string joined = dir->PathName();
	joined += '/';
	joined += path;
	return SetTo(joined.c_str(), traverse);
}

void BEntry::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

status_t BEntry::GetStat(struct stat* st) const
{
	if (st == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return lstat(fPath.c_str(), st) == 0 ? B_OK : LastError();
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return ref->SetToPath(fPath.c_str());
}

status_t BEntry::GetPath(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return path->SetTo(fPath.c_str());
}

status_t BEntry::GetName(char* buffer) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	std::string leaf = storage_private::LeafOf(fPath);
	// The limit leaves room for the terminating 0, which is copied along with the name.
	if (leaf.size() >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	memcpy(buffer, leaf.c_str(), leaf.size() + 1);
	return B_OK;
}

status_t BEntry::GetParent(BEntry* parent) const
{
	return storage_private::SetToParent(parent, fStatus, fPath);
}

status_t BEntry::GetParent(BDirectory* parent) const
{
	return storage_private::SetToParent(parent, fStatus, fPath);
}

status_t BEntry::Rename(const char* path, bool clobber)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// For the entry /tmp/a, "b" becomes /tmp/b, whatever the working directory is.
	std::string target = path;
	if (target[0] != '/')
		target = ParentOf(fPath) + "/" + target;
	return MoveToPath(AbsolutePath(target.c_str()), clobber);
}

status_t BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber)
{
	if (fStatus != B_OK)
		return fStatus;
	if (path != nullptr && path[0] == '/')
		return MoveToPath(AbsolutePath(path), clobber);
	if (dir == nullptr || dir->InitCheck() != B_OK)
		return B_BAD_VALUE;
	std::string target = dir->PathName();
	target += '/';
	// A null path keeps the leaf name: /tmp/a moved into /var becomes /var/a.
	target += path != nullptr ? std::string(path) : storage_private::LeafOf(fPath);
	return MoveToPath(AbsolutePath(target.c_str()), clobber);
}

status_t BEntry::MoveToPath(const std::string& target, bool clobber)
{
	// Without this test, a move onto itself without clobber would fail because the target exists.
	if (target == fPath)
		return B_OK;
	unsigned int flags = clobber ? 0 : RENAME_NOREPLACE;
	if (renameat2(AT_FDCWD, fPath.c_str(), AT_FDCWD, target.c_str(), flags) != 0) {
		// EINVAL can also mean that a folder would move into itself; if the target does not exist,
		// the plain rename below then fails and reports it.
		if (errno != EINVAL || clobber)
			return LastError();
		// A file system without RENAME_NOREPLACE: check, then rename.
		struct stat st;
		if (lstat(target.c_str(), &st) == 0)
			return B_FILE_EXISTS;
		if (rename(fPath.c_str(), target.c_str()) != 0)
			return LastError();
	}
	// The path changes only after the move has succeeded, so after an error the entry still names
	// the old place.
	fPath = target;
	return B_OK;
}

status_t BEntry::Remove()
{
	if (fStatus != B_OK)
		return fStatus;
	struct stat st;
	if (lstat(fPath.c_str(), &st) != 0)
		return LastError();
	// The lstat above does not follow links, so a link to a folder is unlinked and the folder it
	// leads to stays.
	int result = S_ISDIR(st.st_mode) ? rmdir(fPath.c_str()) : unlink(fPath.c_str());
	return result == 0 ? B_OK : LastError();
}

// Two entries that are not set are equal even when their error codes differ. Set entries compare
// by path text, so two hard links to one file are not equal.
bool BEntry::operator==(const BEntry& other) const
{
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	return fPath == other.fPath;
}
