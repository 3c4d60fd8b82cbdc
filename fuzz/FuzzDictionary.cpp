#include "fuzz/FuzzDictionary.h"

#include <cstdlib>
#include <unistd.h>

#include "dictionary/DictBuilder.h"
#include "dictionary/DictStore.h"
#include "kit/app/ProgramAlert.h"
#include "kit/support/Autolock.h"

namespace {

std::string sFolder;
std::string sPath;

void RemoveFuzzDictionary()
{
	BAutolock lock(DictStoreLock);
	DictClose();
	unlink(sPath.c_str());
	rmdir(sFolder.c_str());
}

} // namespace

std::string MakeFuzzDictionary(const char* name, const std::vector<std::string>& words)
{
	SetAlertFunction([](const char*) {});
	std::string folder = std::string("/tmp/lxq-") + name + "-XXXXXX";
	if (mkdtemp(folder.data()) == nullptr)
		abort();
	sFolder = folder;
	sPath = folder + "/tiny.lxqd";
	atexit(RemoveFuzzDictionary);
	DictBuildResult result;
	std::string message;
	BAutolock lock(DictStoreLock);
	if (BuildDictionaryFile(sPath.c_str(), words, &result, &message) != B_OK)
		abort();
	return sPath;
}
