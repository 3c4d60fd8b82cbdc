#include "prefs/PrefBinding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "kit/kernel/OS.h"
#include "kit/kernel/image.h"

const char* const kPrefFunctionNames[kPrefFunctionCount] = {
	"PREFVersion",
	"PREFInit",
	"PREFShutdown",
	"PREFLoadSet",
	"PREFSaveSet",
	"PREFReloadSet",
	"PREFDisposeSet",
	"PREFSetData",
	"PREFDelete",
	"PREFGetData",
	"PREFGetMessage",
	"PREFListApplications",
	"PREFDisposeApplicationCookie",
	"PREFListSets",
	"PREFDisposeSetCookie",
	"PREFBeginTransaction",
	"PREFEndTransaction",
	"PREFListen",
	"PREFListData",
	"PREFDisposeDataCookie",
	"PREFRemoveApp",
	"PREFRemoveSet",
};

namespace {

constexpr const char* kLibraryName = "libprefs.so";

#ifdef LXQ_PREFS_SHARED_LIBRARY
constexpr bool kIsSharedLibrary = true;
#else
constexpr bool kIsSharedLibrary = false;
#endif

// 0: not tried yet; positive: the bound image; negative: no library, for good.
status_t sBinding = 0;
bool sBound = false;
std::once_flag sBindOnce;
void* sFunctions[kPrefFunctionCount];

image_id LoadFromLibraryPath()
{
	const char* libraryPath = getenv("LIBRARY_PATH");
	if (libraryPath == nullptr)
		return B_MISSING_LIBRARY;
	image_id result = B_MISSING_LIBRARY;
	std::string elements = libraryPath;
	size_t start = 0;
	while (start <= elements.size()) {
		size_t end = elements.find(':', start);
		if (end == std::string::npos)
			end = elements.size();
		std::string element = elements.substr(start, end - start);
		start = end + 1;
		if (element.empty())
			continue;
		std::string path;
		if (element.compare(0, 3, "%A/") == 0) {
			char folder[MAXPATHLEN];
			if (AppDirectory(folder, sizeof(folder)) != B_OK)
				continue;
			path = folder; // ends in "/"
			path += element.substr(3);
		} else
			path = element;
		path += "/";
		path += kLibraryName;
		result = load_add_on(path.c_str());
		if (result >= 0)
			return result;
	}
	return result;
}

void Bind()
{
	if (kIsSharedLibrary) {
		sBinding = B_NOT_ALLOWED;
		return;
	}
	image_id image = load_add_on(kLibraryName);
	if (image < 0)
		image = LoadFromLibraryPath();
	if (image < 0) {
		sBinding = image;
		return;
	}
	sBinding = -1;
	for (int i = 0; i < kPrefFunctionCount; i++) {
		status_t status = get_image_symbol(image, kPrefFunctionNames[i], B_SYMBOL_TYPE_TEXT, &sFunctions[i]);
		if (status != B_OK) {
			printf("%s\n", kPrefFunctionNames[i]);
			fflush(stdout);
			sBinding = status < 0 ? status : B_MISSING_SYMBOL;
			return;
		}
	}
	sBinding = image;
	sBound = true;
}

} // namespace

status_t BindSharedPrefs()
{
	std::call_once(sBindOnce, Bind);
	return sBound ? B_OK : (sBinding < 0 ? sBinding : B_ERROR);
}

void* SharedPrefsFunction(PrefFunction function)
{
	return sFunctions[function];
}

status_t AppDirectory(char* buffer, size_t size)
{
	if (buffer == nullptr || size == 0)
		return B_BAD_VALUE;
	thread_info thread;
	status_t status = get_thread_info(find_thread(nullptr), &thread);
	if (status != B_OK)
		return status;
	int32 cookie = 0;
	image_info image;
	while ((status = get_next_image_info(thread.team, &cookie, &image)) == B_OK) {
		if (image.type == B_APP_IMAGE)
			break;
	}
	if (status != B_OK)
		return status;
	char* slash = strrchr(image.name, '/');
	size_t length = slash != nullptr ? size_t(slash - image.name) + 1 : 0;
	if (length > size - 1)
		length = size - 1;
	memcpy(buffer, image.name, length);
	buffer[length] = '\0';
	return B_OK;
}
