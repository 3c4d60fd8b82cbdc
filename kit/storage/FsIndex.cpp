#include "kit/storage/FsIndex.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "kit/storage/FindDirectory.h"
#include "kit/storage/StorageDefs.h"
#include "kit/storage/StoragePrivate.h"

using storage_private::LastError;

namespace {

const char kIndexMagic[] = "LXQ-INDEX 1";
const char kPathPrefix[] = "path ";

bool ValidName(const char* name)
{
	return name != nullptr && name[0] != '\0' && strlen(name) < B_ATTR_NAME_LENGTH;
}

std::string EscapedName(const char* name)
{
	std::string escaped;
	for (size_t i = 0; name[i] != '\0'; i++) {
		unsigned char c = static_cast<unsigned char>(name[i]);
		bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '
			|| c == '-' || c == '_' || (c == '.' && i > 0);
		if (plain) {
			escaped += char(c);
		} else {
			char code[4];
			snprintf(code, sizeof(code), "%%%02X", c);
			escaped += code;
		}
	}
	return escaped;
}

// The folder of a device's indices, made when `create` is set.
status_t DeviceFolder(dev_t device, bool create, std::string* folder)
{
	if (device == dev_t(-1))
		return B_BAD_VALUE;
	char base[B_PATH_NAME_LENGTH];
	status_t status = find_directory(B_USER_DATA_DIRECTORY, device, create, base, sizeof(base));
	if (status != B_OK)
		return status;
	*folder = std::string(base) + "/lexiquette-kit/indices/" + std::to_string(uint64(device));
	if (create)
		return storage_private::CreateFolders(*folder, 0700);
	return B_OK;
}

status_t IndexFile(dev_t device, const char* name, bool create, std::string* path)
{
	if (!ValidName(name))
		return B_BAD_VALUE;
	std::string folder;
	status_t status = DeviceFolder(device, create, &folder);
	if (status == B_OK)
		*path = folder + "/" + EscapedName(name);
	return status;
}

// Reads an index file; B_BAD_DATA when it is not one.
status_t ReadIndex(const std::string& file, index_info* info, std::vector<std::string>* paths)
{
	std::ifstream in(file);
	if (!in) {
		struct stat st;
		return stat(file.c_str(), &st) == 0 ? B_PERMISSION_DENIED : LastError();
	}
	std::string line;
	if (!std::getline(in, line) || line != kIndexMagic)
		return B_BAD_DATA;
	index_info read = {};
	while (std::getline(in, line)) {
		if (line.compare(0, sizeof(kPathPrefix) - 1, kPathPrefix) == 0) {
			if (paths != nullptr)
				paths->push_back(line.substr(sizeof(kPathPrefix) - 1));
			continue;
		}
		std::istringstream fields(line);
		std::string key;
		uint64 value = 0;
		if (!(fields >> key >> value))
			continue;
		if (key == "type")
			read.type = uint32(value);
		else if (key == "created")
			read.creation_time = time_t(value);
	}
	if (info != nullptr)
		*info = read;
	return B_OK;
}

} // namespace

status_t fs_create_index(dev_t device, const char* name, uint32 type, uint32 flags)
{
	std::string file;
	status_t status = IndexFile(device, name, true, &file);
	if (status != B_OK)
		return status;
	std::string text = std::string(kIndexMagic) + "\ntype " + std::to_string(type) + "\nflags "
		+ std::to_string(flags) + "\ncreated " + std::to_string(uint64(time(nullptr))) + "\n";

	// Written beside the index and linked into place, so that the index
	// appears whole and an existing one is never replaced.
	std::string temporary = file + ".tmp." + std::to_string(getpid());
	int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0)
		return LastError();
	bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
	status = written ? B_OK : (errno != 0 ? LastError() : B_IO_ERROR);
	if (close(fd) != 0 && status == B_OK)
		status = LastError();
	if (status == B_OK && link(temporary.c_str(), file.c_str()) != 0)
		status = LastError();
	unlink(temporary.c_str());
	return status;
}

status_t fs_remove_index(dev_t device, const char* name)
{
	std::string file;
	status_t status = IndexFile(device, name, false, &file);
	if (status != B_OK)
		return status;
	return unlink(file.c_str()) == 0 ? B_OK : LastError();
}

status_t fs_stat_index(dev_t device, const char* name, index_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	std::string file;
	status_t status = IndexFile(device, name, false, &file);
	if (status != B_OK)
		return status;
	struct stat st;
	if (stat(file.c_str(), &st) != 0)
		return LastError();
	index_info read;
	status = ReadIndex(file, &read, nullptr);
	if (status != B_OK)
		return status;
	read.size = st.st_size;
	read.modification_time = st.st_mtime;
	read.uid = st.st_uid;
	read.gid = st.st_gid;
	*info = read;
	return B_OK;
}

status_t fs_query_index(dev_t device, const char* name, std::vector<std::string>* paths)
{
	if (paths == nullptr)
		return B_BAD_VALUE;
	std::string file;
	status_t status = IndexFile(device, name, false, &file);
	if (status != B_OK)
		return status;
	std::vector<std::string> recorded;
	status = ReadIndex(file, nullptr, &recorded);
	if (status != B_OK)
		return status;
	paths->clear();
	std::string xattr = std::string("user.") + name;
	for (const std::string& path : recorded) {
		bool seen = false;
		for (const std::string& listed : *paths)
			seen = seen || listed == path;
		struct stat st;
		if (seen || lstat(path.c_str(), &st) != 0 || st.st_dev != device)
			continue;
		if (lgetxattr(path.c_str(), xattr.c_str(), nullptr, 0) >= 0)
			paths->push_back(path);
	}
	return B_OK;
}

dev_t dev_for_path(const char* path)
{
	if (path == nullptr || path[0] == '\0')
		return dev_t(int64(B_BAD_VALUE));
	struct stat st;
	if (stat(path, &st) != 0)
		return dev_t(int64(LastError()));
	return st.st_dev;
}

namespace storage_private {

void NoteIndexedAttribute(dev_t device, const char* name, const std::string& path)
{
	if (path.empty() || path.find('\n') != std::string::npos)
		return;
	std::string file;
	if (IndexFile(device, name, false, &file) != B_OK)
		return;
	std::vector<std::string> recorded;
	if (ReadIndex(file, nullptr, &recorded) != B_OK)
		return;
	for (const std::string& known : recorded) {
		if (known == path)
			return;
	}
	int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
	if (fd < 0)
		return;
	std::string line = kPathPrefix + path + "\n";
	// A failed note only leaves the file out of later queries.
	[[maybe_unused]] ssize_t written = write(fd, line.data(), line.size());
	close(fd);
}

} // namespace storage_private

std::vector<dev_t> fs_indexed_devices()
{
	std::vector<dev_t> devices;
	char base[B_PATH_NAME_LENGTH];
	if (find_directory(B_USER_DATA_DIRECTORY, 0, false, base, sizeof(base)) != B_OK)
		return devices;
	const std::string folder = std::string(base) + "/lexiquette-kit/indices";
	DIR* dir = opendir(folder.c_str());
	if (dir == nullptr)
		return devices;
	while (dirent* item = readdir(dir)) {
		const std::string name = item->d_name;
		if (name.empty() || name.size() > 20 || name.find_first_not_of("0123456789") != std::string::npos)
			continue;
		// Twenty digits may still be too many for a device number.
		uint64 device = 0;
		if (std::from_chars(name.data(), name.data() + name.size(), device).ec != std::errc())
			continue;
		devices.push_back(dev_t(device));
	}
	closedir(dir);
	std::sort(devices.begin(), devices.end());
	return devices;
}
