#include "dictionary/DictHooks.h"

#include <climits>
#include <string>

#include "dictionary/DictStore.h"
#include "kit/kernel/image.h"

namespace {

void DefaultCleanup()
{
	DictClose();
}

[[noreturn]] void DefaultAbandon(const char* fatalText)
{
	throw DictAbandoned(fatalText != nullptr ? fatalText : "");
}

void NoName(const char*) {}
std::string NoPath() { return std::string(); }
void Nothing() {}
bool NotFinished() { return false; }

dict_cleanup_hook sCleanup = DefaultCleanup;
dict_abandon_hook sAbandon = DefaultAbandon;
dict_name_hook sNameRecorder = NoName;
dict_path_hook sConfigured = NoPath;
dict_path_hook sAsk = NoPath;
dict_cleanup_hook sReleaseReserve = Nothing;
dict_flag_hook sRunFinished = NotFinished;
std::string sProgramFolder;

template<typename Hook>
Hook Exchange(Hook& slot, Hook hook, Hook fallback)
{
	Hook previous = slot;
	slot = hook != nullptr ? hook : fallback;
	return previous;
}

} // namespace

dict_cleanup_hook SetDictQuitCleanup(dict_cleanup_hook hook)
{
	return Exchange(sCleanup, hook, DefaultCleanup);
}

dict_abandon_hook SetDictAbandonProgram(dict_abandon_hook hook)
{
	return Exchange<dict_abandon_hook>(sAbandon, hook, DefaultAbandon);
}

dict_name_hook SetDictNameRecorder(dict_name_hook hook)
{
	return Exchange<dict_name_hook>(sNameRecorder, hook, NoName);
}

dict_path_hook SetDictConfiguredPath(dict_path_hook hook)
{
	return Exchange<dict_path_hook>(sConfigured, hook, NoPath);
}

dict_path_hook SetDictAskForDictionary(dict_path_hook hook)
{
	return Exchange<dict_path_hook>(sAsk, hook, NoPath);
}

dict_cleanup_hook SetDictReleaseMemoryReserve(dict_cleanup_hook hook)
{
	return Exchange(sReleaseReserve, hook, Nothing);
}

dict_flag_hook SetDictRunFinishedOnce(dict_flag_hook hook)
{
	return Exchange<dict_flag_hook>(sRunFinished, hook, NotFinished);
}

void SetDictProgramFolder(const char* folder)
{
	sProgramFolder = folder != nullptr ? folder : "";
}

void RunDictQuitCleanup()
{
	sCleanup();
}

void RunDictAbandonProgram(const char* fatalText)
{
	sAbandon(fatalText);
	throw DictAbandoned(fatalText != nullptr ? fatalText : "");
}

void RecordDictionaryName(const char* path)
{
	sNameRecorder(path);
}

std::string ConfiguredDictionaryPath()
{
	return sConfigured();
}

std::string AskForDictionary()
{
	return sAsk();
}

void ReleaseMemoryReserve()
{
	sReleaseReserve();
}

bool DictRunHasFinishedOnce()
{
	return sRunFinished();
}

std::string DictProgramFolder()
{
	if (!sProgramFolder.empty())
		return sProgramFolder;
	char path[PATH_MAX];
	if (get_program_image_path(path, sizeof(path)) != B_OK)
		return std::string();
	std::string folder(path);
	size_t slash = folder.rfind('/');
	if (slash == std::string::npos)
		return std::string();
	return slash == 0 ? std::string("/") : folder.substr(0, slash);
}
