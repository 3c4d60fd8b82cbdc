#pragma once

// Helpers shared by the storage classes; not for use outside kit/storage.

#include <string>
#include <sys/types.h>

#include "kit/support/SupportDefs.h"

namespace storage_private {

// The absolute, lexically normal form of `path` ("." and ".." resolved,
// repeated slashes removed); a relative path is taken from the working
// folder. Symbolic links are not resolved.
std::string AbsolutePath(const char* path);

// The folder part of an absolute path ("/" for "/name") and its leaf.
std::string ParentOf(const std::string& absolute);
std::string LeafOf(const std::string& absolute);

// GetParent of BEntry and BPath: sets `parent` (a BEntry, BDirectory or
// BPath) to the folder holding `absolute`, the path of an object whose init
// status is `status`. B_ENTRY_NOT_FOUND for the root.
template<typename Target>
status_t SetToParent(Target* parent, status_t status, const std::string& absolute)
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	if (status != B_OK)
		return status;
	if (absolute == "/")
		return B_ENTRY_NOT_FOUND;
	return parent->SetTo(ParentOf(absolute).c_str());
}

// The platform status for the current errno.
status_t LastError();

// Creates `path` and every missing folder above it with `mode`; B_OK when
// it exists as a folder afterwards.
status_t CreateFolders(const std::string& path, mode_t mode);

} // namespace storage_private

namespace storage_private {

// Records that the file at `path` on `device` now carries the attribute
// `name`, when that attribute is indexed on the device (see fs_index.h).
void NoteIndexedAttribute(dev_t device, const char* name, const std::string& path);

} // namespace storage_private
