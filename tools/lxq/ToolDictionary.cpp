#include "tools/lxq/ToolDictionary.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "dictionary/DictStore.h"
#include "kit/kernel/image.h"
#include "kit/storage/FindDirectory.h"
#include "kit/support/Errors.h"

namespace {

constexpr const char* kBundledDictionaryName = "English (American).lxqd";
constexpr const char* kExtension = ".lxqd";

// Other names of the dictionaries we ship, as editors and users call them.
struct DictionaryAlias {
	const char* stem;
	std::vector<const char*> names;
};

const std::vector<DictionaryAlias>& Aliases()
{
	static const std::vector<DictionaryAlias> aliases = {
		{"English (American)", {"en", "en_US", "en-US", "american", "english", "en_US-large", "default"}},
		{"English (British)", {"en_GB", "en-GB", "british", "en_GB-large"}},
		{"French", {"fr", "fr_FR", "fr-FR", "francais", "fran\xC3\xA7" "ais", "french"}},
		{"German", {"de", "de_DE", "de-DE", "deutsch", "ngerman", "german"}},
		{"Spanish", {"es", "es_ES", "es-ES", "espa\xC3\xB1" "ol", "castellano", "spanish"}},
	};
	return aliases;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
	return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
		return tolower(uint8(x)) == tolower(uint8(y));
	});
}

std::string Stem(const std::string& path)
{
	size_t slash = path.rfind('/');
	std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
	return name.substr(0, name.size() - strlen(kExtension));
}

std::string ProgramFolder()
{
	std::string bundled = BundledDictionaryPath();
	size_t slash = bundled.rfind('/');
	return slash == std::string::npos ? std::string() : bundled.substr(0, slash);
}

// The *.lxqd files of `folder`, sorted by name.
std::vector<std::string> DictionaryFiles(const std::string& folder)
{
	std::vector<std::string> files;
	DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
	if (dir == nullptr)
		return files;
	while (dirent* entry = readdir(dir)) {
		std::string name = entry->d_name;
		const size_t extension = strlen(kExtension);
		if (name[0] == '.' || name.size() <= extension || name.compare(name.size() - extension, extension, kExtension) != 0)
			continue;
		struct stat st;
		std::string path = folder + "/" + name;
		if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
			files.push_back(path);
	}
	closedir(dir);
	std::sort(files.begin(), files.end());
	return files;
}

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

std::string UserDictionaryFolder(bool create)
{
	char data[MAXPATHLEN];
	if (find_directory(B_USER_DATA_DIRECTORY, 0, create, data, sizeof(data)) != B_OK)
		return std::string();
	std::string folder = std::string(data) + "/lexiquette";
	if (create)
		mkdir(folder.c_str(), 0700);
	folder += "/dictionaries";
	if (create && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
		return std::string();
	return folder;
}

std::vector<std::string> InstalledDictionaries()
{
	std::vector<std::string> all = DictionaryFiles(UserDictionaryFolder(false));
	for (const std::string& path : DictionaryFiles(ProgramFolder())) {
		const std::string stem = Stem(path);
		bool hidden = std::any_of(all.begin(), all.end(), [&](const std::string& p) { return Stem(p) == stem; });
		if (!hidden)
			all.push_back(path);
	}
	return all;
}

std::string FindInstalledDictionary(const std::string& name)
{
	std::string stem = name;
	for (const DictionaryAlias& alias : Aliases()) {
		for (const char* other : alias.names) {
			if (SameIgnoringCase(name, other))
				stem = alias.stem;
		}
	}
	for (const std::string& path : InstalledDictionaries()) {
		if (SameIgnoringCase(Stem(path), stem))
			return path;
	}
	return std::string();
}
