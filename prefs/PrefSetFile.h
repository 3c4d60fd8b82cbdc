#pragma once

// Reading and writing one set file.
//
// Layout, in the machine's byte order:
//   int32   length          bytes of the flattened message that follow
//   char    message[length] the set's BMessage, as BMessage::Flatten makes it
//   ...                     anything after the message is ignored (files
//                           written in place by earlier versions kept the
//                           tail of a longer save)
// An empty file is an empty set (the transaction creates a new set's file
// empty); a file of 1 to 3 bytes is one cut short.
//
// A save replaces the file whole (SafeFileWriter: a temporary file
// ".<name>.XXXXXX" in the same folder, fsync, rename, folder fsync), so that
// at any instant of a crash the file is the old set or the new one. The
// writer holds the set file's node lock throughout: it locks the temporary
// file before the rename and hands that descriptor to its transaction.

#include <string>

#include "kit/support/SupportDefs.h"

class BMessage;

namespace prefs_private {

enum SetReadMode {
	kLoadRead, // every kind of damage gives B_BAD_DATA
	kReloadRead, // fewer than 4 bytes: B_ERROR; a length past the end: B_IO_ERROR
};

// Reads the set from the start of `fd` into *message. For a load an empty
// file is an empty set (a new one), and damage (a file cut short, a length
// that does not fit the file, a message that does not unflatten) gives
// B_BAD_DATA; a reload names some damage as kReloadRead says. On any error
// *message is left as it was.
status_t ReadSetFile(int fd, SetReadMode mode, BMessage* message);

// Replaces the file at `path` with `message`. Errors of the file system give
// B_IO_ERROR, a message too large to flatten B_NO_MEMORY; the file is then
// as it was. Whenever the new file is in place, *lockedFd is a descriptor of
// it that holds its node lock, for the caller's transaction; else -1.
status_t WriteSetFile(const std::string& path, const BMessage& message, int* lockedFd);

// Moves the damaged set file at `path` aside to `path` + ".damaged",
// replacing an older damaged copy, and gives that path in *aside. Only for
// the holder of the set's transaction.
status_t MoveDamagedSetFile(const std::string& path, std::string* aside);

// Whether the open file `fd` is the file that `path` names now: a save or a
// removal may have put another file there, or none, since it was opened.
bool IsFileAtPath(int fd, const std::string& path);

// Whether `name` is the temporary file of a save of the set file `leaf` in
// the same folder.
bool IsSaveTemporaryOf(const std::string& name, const std::string& leaf);

// Removes the temporary files that saves of the set file at `path` left when
// they were killed. Only for the holder of the set's transaction: no other
// save of it can be under way.
void RemoveLeftSaveTemporaries(const std::string& path);

} // namespace prefs_private
