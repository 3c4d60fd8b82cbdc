#pragma once

// Transactions: the exclusive use of a set's file. PREFBeginTransaction opens
// the file (creating it) and takes its node lock, retrying after a random
// pause while another process or thread holds it; PREFEndTransaction closes
// it, which releases the lock.

struct PrefSet;

namespace prefs_private {

// Closes and frees the set's open transaction, if any. For a set being freed.
void CloseSetTransaction(PrefSet* set);

} // namespace prefs_private
