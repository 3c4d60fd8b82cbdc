// Reads fuzzed bytes as a preference set file, as PREFLoadSet and
// PREFReloadSet do. Damaged files must give a status code, never a crash, an
// out-of-bounds read or a large allocation; a set that loads must write back
// and load again unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "kit/app/Message.h"
#include "prefs/PrefSetFile.h"

namespace {

int FileWith(const uint8_t* data, size_t size)
{
	int fd = memfd_create("prefset", MFD_CLOEXEC);
	if (fd < 0)
		abort();
	size_t done = 0;
	while (done < size) {
		ssize_t put = write(fd, data + done, size - done);
		if (put <= 0)
			abort();
		done += size_t(put);
	}
	return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	int fd = FileWith(data, size);
	BMessage loaded;
	status_t status = prefs_private::ReadSetFile(fd, prefs_private::kLoadRead, &loaded);
	BMessage reloaded;
	reloaded.AddInt32("kept", 1);
	status_t reloadStatus = prefs_private::ReadSetFile(fd, prefs_private::kReloadRead, &reloaded);
	if (reloadStatus != B_OK && !reloaded.HasInt32("kept"))
		abort(); // a failed reload must keep the set's content
	close(fd);

	if (status == B_OK) {
		int copy = memfd_create("prefset-copy", MFD_CLOEXEC);
		if (copy < 0 || prefs_private::WriteSetFile(copy, loaded) != B_OK)
			abort();
		BMessage again;
		if (prefs_private::ReadSetFile(copy, prefs_private::kReloadRead, &again) != B_OK)
			abort();
		std::string first, second;
		loaded.Flatten(&first);
		again.Flatten(&second);
		if (first != second)
			abort();
		close(copy);
	}
	return 0;
}
