#pragma once

// The node lock: an exclusive, non-waiting lock on an open file's node, held
// by one open file description (flock). It is released by _kunlock_node_ or
// when the last descriptor of that description is closed; descriptors made
// from it by dup or fork share it. Another open of the same file, in this
// process or another, cannot take it meanwhile.

#include "kit/support/SupportDefs.h"

// B_OK, B_BUSY when another open file description holds the lock, or
// B_FILE_ERROR for a descriptor that is not open.
status_t _klock_node_(int fd);

// B_OK, or B_FILE_ERROR for a descriptor that is not open.
status_t _kunlock_node_(int fd);
