// Opens arbitrary bytes as a dictionary file (read-only), walks every word
// and looks a few up. The fatal path may end an input; it must never read
// or write outside the store's buffers. The bytes live in a memory file, so
// that a run leaves nothing in the temporary folder.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "dictionary/DictHooks.h"
#include "dictionary/DictStore.h"
#include "kit/app/ProgramAlert.h"

namespace {

void Silent(const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static int memory = [] {
		SetAlertFunction(Silent);
		return memfd_create("dict-file-fuzz.lxqd", MFD_CLOEXEC);
	}();
	static std::string path = "/proc/self/fd/" + std::to_string(memory);
	if (memory < 0 || ftruncate(memory, 0) != 0 || pwrite(memory, data, size, 0) != ssize_t(size))
		return 0;
	try {
		if (DictOpenFile(path.c_str(), DICT_READ_ONLY, nullptr) == DICT_OPEN_OK) {
			int32 words = 0;
			DictForEachWord([&words](const char*) { return ++words < 100000; });
			int32 pos;
			for (const char* word : {"a", "the", "Zebra", "\xFF"})
				DictLookup(word, pos);
		}
	} catch (const DictAbandoned&) {
	}
	DictClose();
	return 0;
}
