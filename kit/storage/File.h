#pragma once

// BFile is an open regular file (a link is followed). The open mode is one
// of B_READ_ONLY, B_WRITE_ONLY, B_READ_WRITE, or-ed with B_CREATE_FILE
// (create when missing), B_FAIL_IF_EXISTS (create, and fail with
// B_FILE_EXISTS when it exists), B_ERASE_FILE (truncate; only with write
// access) and B_OPEN_AT_END (start at the end). New files get 0666 less the
// umask. Errors are the platform's: B_ENTRY_NOT_FOUND, B_PERMISSION_DENIED,
// B_READ_ONLY_DEVICE, B_IS_A_DIRECTORY, ...
//
// Reads and writes return the byte count or a negative status.

#include "kit/storage/Node.h"
#include "kit/storage/StorageDefs.h"

class BFile : public BNode {
public:
	BFile();
	BFile(const char* path, uint32 openMode);
	BFile(const entry_ref* ref, uint32 openMode);
	BFile(const BEntry* entry, uint32 openMode);
	BFile(const BDirectory* dir, const char* path, uint32 openMode);
	BFile(const BFile& other);
	BFile& operator=(const BFile& other);
	~BFile() override = default;

	status_t SetTo(const char* path, uint32 openMode);
	status_t SetTo(const entry_ref* ref, uint32 openMode);
	status_t SetTo(const BEntry* entry, uint32 openMode);
	status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);
	void Unset();

	bool IsReadable() const;
	bool IsWritable() const;

	ssize_t Read(void* buffer, size_t size);
	ssize_t ReadAt(off_t position, void* buffer, size_t size);
	ssize_t Write(const void* buffer, size_t size);
	ssize_t WriteAt(off_t position, const void* buffer, size_t size);

	// `seekMode` is SEEK_SET, SEEK_CUR or SEEK_END; returns the new position.
	off_t Seek(off_t position, uint32 seekMode);
	off_t Position() const;

	status_t SetSize(off_t size);

	// The open file descriptor, owned by this object (-1 when unset); for kit
	// code that locks or maps the file. (Kit extension.)
	int FileDescriptor() const { return InitCheck() == B_OK ? NodeDescriptor() : -1; }
	uint32 OpenMode() const { return fMode; }

private:
	status_t OpenFile(const char* path, uint32 openMode);

	uint32 fMode;
};
