#pragma once

// The dictionary file as the store reads and writes it between two saves:
// the file on disk, with every write made since the last save held in
// memory over it, one 512-byte sector at a time. Nothing reaches the disk
// until Commit, which replaces the file whole through a SafeFileWriter (a
// temporary file beside it, fsync, rename, fsync of the folder): whenever
// the program is stopped, the file on disk is the version of the last save
// or of this one, never a mixture. The bytes written are exactly those the
// writes put at their offsets; the format is not touched here.
//
// The open descriptor follows the file: after a commit it names the new
// file (the old one, renamed over, is gone).
//
// Part of the store's record; used under DictStoreLock like the rest of it.

#include <memory>
#include <vector>

#include "kit/support/SupportDefs.h"

class DictFileImage {
public:
	DictFileImage() = default;
	~DictFileImage();

	DictFileImage(const DictFileImage&) = delete;
	DictFileImage& operator=(const DictFileImage&) = delete;

	// Takes over the open file `fd`; -1 when it cannot be measured (errno
	// tells why), else the file's size.
	int64 Attach(int fd);
	// Closes the file and drops every pending write.
	void Close();

	int Descriptor() const { return fFd; }
	// The size the file has with the pending writes.
	int64 Size() const { return fSize; }
	bool HasChanges() const { return fChanged; }

	// Reads n bytes at `offset` into `buffer`. False for a range that
	// passes the end (errno 0) or a failed read (errno set).
	bool Read(int64 offset, void* buffer, int32 n) const;
	// Lays n bytes over the file at `offset`; the file grows as needed (a
	// gap reads as zeros). False only when the memory for it is short.
	bool Write(int64 offset, const void* data, int32 n);
	// Forgets the pending writes; the file reads as it is on disk.
	void Discard();

	// Whether the file at `path` is still the one attached or last
	// committed: the same file (device and inode), size and modification
	// time. False when another program has replaced or changed it.
	bool IsUnchangedOnDisk(const char* path) const;

	// Removes the temporary files that commits of the file at `path` left
	// behind when their process was killed. Only for the writer holding
	// the file's DictWriterLock, whose own commits are not under way.
	static void RemoveLeftovers(const char* path);

	// Replaces the file at `path` with the image and makes the descriptor
	// name the new file. B_OK, or the status of the step that failed; the
	// file on disk and the pending writes are then as they were.
	status_t Commit(const char* path);

private:
	bool ReadFromDisk(int64 offset, uint8* buffer, int64 n) const;
	uint8* SectorForWrite(int64 sector);
	bool RememberDiskFile();

	struct Identity {
		uint64 device = 0;
		uint64 inode = 0;
		int64 size = -1;
		int64 modified = 0; // nanoseconds
	};
	static bool IdentityOf(int fd, const char* path, Identity* identity);

	int fFd = -1;
	int64 fDiskSize = 0;
	int64 fSize = 0;
	bool fChanged = false;
	Identity fOnDisk;
	std::vector<std::unique_ptr<uint8[]>> fSectors; // by sector number; null: as on disk
};

// Called before every write of the store to the file (in memory) and at
// each step of a commit (the temporary file made, each part of it written,
// just before and just after the rename), with the number of calls made
// since the hook was set. For tests that stop the process at a chosen
// step; none by default. Returns the previous hook.
typedef void (*dict_write_step_hook)(int32 step);
dict_write_step_hook SetDictWriteStepHook(dict_write_step_hook hook);
