#include "prefs/StoredSet.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "kit/support/Errors.h"
#include "prefs/PrefPaths.h"
#include "prefs/PrefSetFile.h"

status_t ReadStoredSet(const char* appName, const char* setName, BMessage* set)
{
	if (appName == nullptr || set == nullptr || !prefs_private::IsValidSetName(setName))
		return B_BAD_VALUE;
	std::string path;
	status_t status = prefs_private::AppSetsFolder(appName, true, &path);
	if (status != B_OK)
		return status;
	path += "/";
	path += setName;
	const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0)
		return status_for_errno(errno);
	status = prefs_private::ReadSetFile(fd, prefs_private::kLoadRead, set);
	close(fd);
	return status;
}
