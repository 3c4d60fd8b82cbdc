#include "kit/storage/StoragePrivate.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace storage_private {

std::string AbsolutePath(const char* path)
{
	std::string full;
	if (path[0] != '/') {
		char cwd[PATH_MAX];
		if (getcwd(cwd, sizeof(cwd)) != nullptr)
			full = cwd;
		full += '/';
	}
	full += path;
	std::string result;
	size_t at = 0;
	while (at < full.size()) {
		size_t end = full.find('/', at);
		if (end == std::string::npos)
			end = full.size();
		std::string part = full.substr(at, end - at);
		at = end + 1;
		if (part.empty() || part == ".")
			continue;
		if (part == "..") {
			size_t slash = result.rfind('/');
			result.erase(slash == std::string::npos ? 0 : slash);
			continue;
		}
		result += '/';
		result += part;
	}
	return result.empty() ? "/" : result;
}

std::string ParentOf(const std::string& absolute)
{
	size_t slash = absolute.rfind('/');
	if (slash == std::string::npos || slash == 0)
		return "/";
	return absolute.substr(0, slash);
}

std::string LeafOf(const std::string& absolute)
{
	size_t slash = absolute.rfind('/');
	return slash == std::string::npos ? absolute : absolute.substr(slash + 1);
}

status_t LastError()
{
	return status_for_errno(errno);
}

status_t CreateFolders(const std::string& path, mode_t mode)
{
	struct stat st;
	if (stat(path.c_str(), &st) == 0)
		return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
	if (errno != ENOENT)
		return LastError();
	if (path != "/") {
		status_t status = CreateFolders(ParentOf(path), mode);
		if (status != B_OK)
			return status;
	}
	if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
		return LastError();
	if (stat(path.c_str(), &st) != 0)
		return LastError();
	return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}

} // namespace storage_private
