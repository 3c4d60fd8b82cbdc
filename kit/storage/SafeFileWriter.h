#pragma once

// SafeFileWriter replaces a file whole, so that at any instant of a crash or
// a power cut the file on disk is either its old complete version or its new
// complete version, never a mixture.
//
// The new bytes go to a temporary file in the target's folder (a hidden name
// made from the target's, ".name.XXXXXX"). Commit flushes it to the disk,
// gives it the target's permissions, owner (where the user may) and extended
// attributes, renames it over the target and flushes the folder. A writer
// destroyed without a successful Commit removes its temporary file and leaves
// the target as it was. A target that is a symbolic link is replaced at the
// file the link names; the link stays.
//
// This only makes each replacement atomic; callers that may race with another
// process hold their own lock (a lock on the target's own descriptor does not
// survive the rename, so lock a separate, stable file).
//
// One object per replacement, used from one thread.

#include <string>
#include <sys/types.h>

#include "kit/support/SupportDefs.h"

class SafeFileWriter {
public:
	explicit SafeFileWriter(const char* path);
	// The new bytes go to `temporaryPath` instead, a file that must not exist
	// yet (B_FILE_EXISTS in InitCheck when it does), readable and writable
	// by its owner alone until Commit or Keep gives it the target's
	// permissions.
	SafeFileWriter(const char* path, const char* temporaryPath);
	~SafeFileWriter();

	SafeFileWriter(const SafeFileWriter&) = delete;
	SafeFileWriter& operator=(const SafeFileWriter&) = delete;

	// B_OK once the temporary file is open; else the platform status.
	status_t InitCheck() const;

	// Writes all of `size` bytes at the end, or at `position`; B_OK or the
	// platform status (B_DEVICE_FULL, B_IO_ERROR, ...).
	status_t Write(const void* data, size_t size);
	status_t WriteAt(off_t position, const void* data, size_t size);

	// The temporary file's descriptor, for callers that write through their
	// own routines; -1 before a successful init and after Commit.
	int FileDescriptor() const;

	// Puts the new file in place; B_OK, or the status of the step that
	// failed, in which case the target is untouched and the temporary file
	// is removed.
	status_t Commit();

	// Makes Commit keep the target as it was under `backupPath` (replacing an
	// older file of that name) before it puts the new file in place; when the
	// backup cannot be made, Commit fails and changes nothing.
	void SetBackupPath(const char* backupPath);

	// Finishes the temporary file without replacing the target: flushes it,
	// gives it the target's permissions, owner and attributes, and leaves it
	// at TemporaryPath() for the caller. B_OK, or the status of the step that
	// failed, in which case the temporary file is removed.
	status_t Keep();

	// The path that is replaced (a link resolved) and the temporary file's.
	const std::string& TargetPath() const;
	const std::string& TemporaryPath() const;

private:
	void Discard();
	status_t Finish();

	std::string fTarget;
	std::string fBackup;
	std::string fFolder; // made up front: nothing after the rename allocates
	std::string fTemporary;
	int fFd = -1;
	off_t fEnd = 0;
	status_t fStatus = B_NO_INIT;
	bool fKept = false;
};

// Replaces the file at `path` with `size` bytes of `data` through a
// SafeFileWriter.
status_t ReplaceFileContents(const char* path, const void* data, size_t size);
