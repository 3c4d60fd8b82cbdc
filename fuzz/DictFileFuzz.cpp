// Verifies arbitrary bytes as a dictionary file, then opens them (read-only),
// walks every word and looks a few up. The fatal path may end an input; it must never read
// or write outside the store's buffers.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "dictionary/DictHooks.h"
#include "dictionary/DictStore.h"
#include "dictionary/DictVerify.h"
#include "kit/app/ProgramAlert.h"

namespace {

void Silent(const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static std::string path = [] {
		SetAlertFunction(Silent);
		return std::string("/tmp/dict-file-fuzz-") + std::to_string(getpid()) + ".lxqd";
	}();
	FILE* file = fopen(path.c_str(), "wb");
	if (file == nullptr)
		return 0;
	fwrite(data, 1, size, file);
	fclose(file);
	DictFileFigures figures;
	std::string message;
	VerifyDictionaryFile(path.c_str(), &figures, &message);
	DictFileIsDamaged(path.c_str(), &message);
	try {
		if (DictOpenFile(path.c_str(), DICT_READ_ONLY, nullptr) == DICT_OPEN_OK) {
			int32 pos;
			DictWalkReset();
			DictLookup("", pos);
			int32 words = 0;
			for (pos = DictWalk(pos); pos > 0 && words < 100000; pos = DictWalk(pos), words++)
				pos += int32(strlen(DictPageText + pos)) + 1;
			for (const char* word : {"a", "the", "Zebra", "\xFF"})
				DictLookup(word, pos);
		}
	} catch (const DictAbandoned&) {
	}
	DictClose();
	return 0;
}
