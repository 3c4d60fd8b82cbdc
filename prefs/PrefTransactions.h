#pragma once

// Transactions: the exclusive use of a set's file. PREFBeginTransaction opens
// the file (creating it) and takes its node lock, retrying after a random
// pause while another process or thread holds it; PREFEndTransaction closes
// it, which releases the lock.
//
// A save replaces the set file by a rename (PrefSetFile.h), and a lock lives
// on a file, not on its name. So a lock counts only while the locked file is
// still the one at the set's path: one taken on a file that was replaced or
// removed meanwhile is dropped and taken again on the file that is there. The
// saver locks its new file before the rename and moves its transaction onto
// it, so it holds the set without a gap.

struct PrefSet;
struct PrefTransaction;

namespace prefs_private {

// Ends a transaction when it goes, on every way out of a scope.
class TransactionEnder {
public:
	explicit TransactionEnder(PrefTransaction* transaction) : fTransaction(transaction) {}
	~TransactionEnder();
	TransactionEnder(const TransactionEnder&) = delete;
	TransactionEnder& operator=(const TransactionEnder&) = delete;

private:
	PrefTransaction* fTransaction;
};

// Closes and frees the set's open transaction, if any. For a set being freed.
void CloseSetTransaction(PrefSet* set);

// Moves the transaction onto `fd`, the set's new file, already node-locked
// (WriteSetFile); closes the file it had.
void ReplaceTransactionFile(PrefTransaction* transaction, int fd);

} // namespace prefs_private
