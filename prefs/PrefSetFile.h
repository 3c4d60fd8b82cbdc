#pragma once

// Reading and writing one set file.
//
// Layout, in the machine's byte order:
//   int32   length          bytes of the flattened message that follow
//   char    message[length] the set's BMessage, as BMessage::Flatten makes it
//   ...                     bytes left from an earlier, longer save; ignored
// A file of fewer than 4 bytes is an empty set. Files are written from their
// start and never shortened.

#include "kit/support/SupportDefs.h"

class BMessage;

namespace prefs_private {

enum SetReadMode {
	kLoadRead, // a length past the end of the file gives an empty set
	kReloadRead, // fewer than 4 bytes: B_ERROR; a length past the end: B_IO_ERROR
};

// Reads the set from the start of `fd` into *message. Damaged content (a
// message that does not unflatten) gives B_NO_MEMORY; on any error *message
// is left as it was.
status_t ReadSetFile(int fd, SetReadMode mode, BMessage* message);

// Writes `message` at the start of `fd`. A short write gives B_IO_ERROR.
status_t WriteSetFile(int fd, const BMessage& message);

} // namespace prefs_private
