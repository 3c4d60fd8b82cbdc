#include "prefs/PrefTransactions.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "kit/kernel/NodeLock.h"
#include "prefs/PrefRecords.h"
#include "prefs/PrefSetFile.h"
#include "prefs/PrefsOwn.h"

namespace prefs_private {

namespace {

// Opens the set's file for reading and writing, creating it; retries at once
// when interrupted.
int OpenSetFile(const std::string& path, status_t* status)
{
	for (;;) {
		int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
		if (fd >= 0) {
			*status = B_OK;
			return fd;
		}
		if (errno == EINTR)
			continue;
		*status = status_for_errno(errno);
		return -1;
	}
}

// The pause between two attempts, different for competing threads and
// processes so that they do not retry in step.
bigtime_t RetryPause()
{
	return (find_thread(nullptr) & 0x7FFF) + (rand() & 0x7FFF) + 10000;
}

} // namespace

status_t BeginTransaction(PrefSet* set, PrefTransaction** outTransaction)
{
	if (outTransaction == nullptr)
		return B_BAD_VALUE;
	*outTransaction = nullptr;
	std::string path;
	if (CopySetPath(set, &path) != B_OK)
		return B_BAD_VALUE;
	if (LockTransactions() != B_OK)
		return PREF_LOCK_FAILED;
	// The thread that holds the set's transaction enters it again: opening
	// the file a second time would wait for its own lock for ever.
	PrefTransaction* held = set->transaction;
	if (held != nullptr && held->owner == find_thread(nullptr)) {
		held->useCount++;
		UnlockTransactions();
		*outTransaction = held;
		return B_OK;
	}
	UnlockTransactions();

	int fd;
	for (;;) {
		status_t status;
		fd = OpenSetFile(path, &status);
		if (fd < 0 && status != B_BUSY)
			return status;
		if (fd >= 0 && _klock_node_(fd) == B_OK) {
			if (IsFileAtPath(fd, path))
				break;
			// A save replaced the file (or a removal took it) while we
			// waited: the lock we got guards nothing. Lock the file that is
			// there now.
			close(fd);
			continue;
		}
		if (fd >= 0)
			close(fd);
		snooze(RetryPause());
	}

	PrefTransaction* transaction = new (std::nothrow) PrefTransaction;
	if (transaction == nullptr) {
		close(fd);
		return B_NO_MEMORY;
	}
	transaction->fd = fd;
	transaction->owner = find_thread(nullptr);
	transaction->set = set;
	if (LockTransactions() != B_OK) {
		close(fd);
		delete transaction;
		return PREF_LOCK_FAILED;
	}
	if (!IsLiveHandle(kSetHandle, set)) {
		// Freed by another thread while we waited for the file.
		UnlockTransactions();
		close(fd);
		delete transaction;
		return B_BAD_VALUE;
	}
	status_t registered = RegisterHandle(kTransactionHandle, transaction);
	if (registered != B_OK) {
		UnlockTransactions();
		close(fd);
		delete transaction;
		return registered;
	}
	set->transaction = transaction;
	UnlockTransactions();
	*outTransaction = transaction;
	return B_OK;
}

status_t EndTransaction(PrefTransaction* transaction)
{
	if (transaction == nullptr)
		return B_BAD_VALUE;
	if (LockTransactions() != B_OK)
		return PREF_LOCK_FAILED;
	if (!IsLiveHandle(kTransactionHandle, transaction)) {
		UnlockTransactions();
		return B_BAD_VALUE;
	}
	if (--transaction->useCount <= 0) {
		close(transaction->fd);
		if (transaction->set->transaction == transaction)
			transaction->set->transaction = nullptr;
		UnregisterHandle(kTransactionHandle, transaction);
		delete transaction;
	}
	UnlockTransactions();
	return B_OK;
}

TransactionEnder::~TransactionEnder()
{
	PREFEndTransaction(fTransaction);
}

void ReplaceTransactionFile(PrefTransaction* transaction, int fd)
{
	bool locked = LockTransactions() == B_OK;
	int old = transaction->fd;
	transaction->fd = fd;
	if (locked)
		UnlockTransactions();
	close(old);
}

void CloseSetTransaction(PrefSet* set)
{
	bool locked = LockTransactions() == B_OK;
	if (PrefTransaction* transaction = set->transaction) {
		close(transaction->fd);
		UnregisterHandle(kTransactionHandle, transaction);
		delete transaction;
		set->transaction = nullptr;
	}
	if (locked)
		UnlockTransactions();
}

} // namespace prefs_private
