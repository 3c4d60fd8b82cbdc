// Reads fuzzed bytes as a preference set file, as PREFLoadSet and
// PREFReloadSet do. Damaged files must give a status code, never a crash, an
// out-of-bounds read or a large allocation; a set that loads must write back
// and load again unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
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

// A fresh folder for one written copy: in memory where the system has one,
// so that a save's fsync costs nothing.
std::string CopyFolder()
{
	std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/prefset-fuzz-XXXXXX" : "/tmp/prefset-fuzz-XXXXXX";
	if (mkdtemp(pattern.data()) == nullptr)
		abort();
	return pattern;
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
		std::string folder = CopyFolder();
		std::string path = folder + "/settings";
		int locked = -1;
		if (prefs_private::WriteSetFile(path, loaded, &locked) != B_OK)
			abort();
		if (locked >= 0)
			close(locked);
		int copy = open(path.c_str(), O_RDONLY | O_CLOEXEC);
		unlink(path.c_str());
		rmdir(folder.c_str());
		if (copy < 0)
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
