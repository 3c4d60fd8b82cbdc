#include "tools/lxq/ToolDictionary.h"

#include <cstdio>
#include <cstring>

#include "dictionary/DictStore.h"
#include "kit/kernel/image.h"
#include "kit/support/Errors.h"

namespace {

constexpr const char* kBundledDictionaryName = "English (American).lxqd";

} // namespace

std::string BundledDictionaryPath()
{
	char program[MAXPATHLEN];
	if (get_program_image_path(program, sizeof(program)) != B_OK)
		return std::string();
	std::string folder = program;
	size_t slash = folder.rfind('/');
	folder.erase(slash == std::string::npos ? 0 : slash);
	return folder + "/" + kBundledDictionaryName;
}

bool OpenToolDictionary(const std::string& path)
{
	int32 error = 0;
	dict_open_status status = DictOpenFile(path.c_str(), DICT_READ_ONLY, &error);
	if (status == DICT_OPEN_FAILED) {
		fprintf(stderr, "lxq: %s: %s\n", path.c_str(), strerror_status(error));
		return false;
	}
	if (status == DICT_OPEN_INVALID) {
		fprintf(stderr, "lxq: %s: not a dictionary\n", path.c_str());
		return false;
	}
	return true;
}

bool ChooseToolDictionary(int argc, char** argv, int* next, std::string* path)
{
	if (*next < argc && strcmp(argv[*next], "--dict") == 0) {
		if (*next + 1 >= argc) {
			fprintf(stderr, "lxq: --dict needs a file\n");
			return false;
		}
		*path = argv[*next + 1];
		*next += 2;
		return true;
	}
	*path = BundledDictionaryPath();
	if (path->empty()) {
		fprintf(stderr, "lxq: the program's folder cannot be found; use --dict FILE\n");
		return false;
	}
	return true;
}
