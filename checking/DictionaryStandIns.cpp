// STAND-IN for the dictionary store; see DictionaryStandIns.h.

#include "checking/DictionaryStandIns.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/app/ProgramAlert.h"

BLocker DictStoreLock("dict store");

namespace {

void DefaultCleanup()
{
	DictClose();
}

void DefaultAbandon(const char*)
{
}

void NoName(const char*)
{
}

std::string NoPath()
{
	return std::string();
}

void NoRelease()
{
}

bool NotFinished()
{
	return false;
}

dict_cleanup_hook sQuitCleanup = DefaultCleanup;
dict_abandon_hook sAbandon = DefaultAbandon;
dict_name_hook sNameRecorder = NoName;
dict_path_hook sConfiguredPath = NoPath;
dict_cleanup_hook sReleaseReserve = NoRelease;
dict_flag_hook sRunFinishedOnce = NotFinished;

template<typename Hook>
Hook Exchange(Hook& slot, Hook hook, Hook fallback)
{
	Hook previous = slot;
	slot = hook != nullptr ? hook : fallback;
	return previous;
}

} // namespace

void DictOpen(int16, const char*)
{
}

bool DictLookup(const char*, int32& pos)
{
	pos = 1;
	return false;
}

void DictSave()
{
}

void DictClose()
{
}

void ProbeMemory()
{
}

bool DictPageInMemory()
{
	return true;
}

bool GrowBlock(void*& block, int32& size, int32 delta)
{
	const int32 newSize = size + delta;
	if (newSize < 0)
		return false;
	void* grown = std::calloc(1, size_t(newSize) + 20);
	if (grown == nullptr)
		return false;
	if (block != nullptr) {
		std::memcpy(grown, block, size_t(delta < 0 ? newSize : size));
		std::free(block);
	}
	block = grown;
	size = newSize;
	return true;
}

void FreeBlock(void*& block)
{
	std::free(block);
	block = nullptr;
}

void ReportError(const char* text, int32 code)
{
	char message[256];
	snprintf(message, sizeof(message), "%s 0x%x", text, uint32(code));
	ShowAlert(message);
}

void FatalProblem(int32 code)
{
	sReleaseReserve();
	const char* text = "Out of memory or other problem: ";
	ReportError(text, code);
	sQuitCleanup();
	sAbandon(text);
	std::exit(EXIT_FAILURE);
}

dict_cleanup_hook SetDictQuitCleanup(dict_cleanup_hook hook)
{
	return Exchange(sQuitCleanup, hook, DefaultCleanup);
}

dict_abandon_hook SetDictAbandonProgram(dict_abandon_hook hook)
{
	return Exchange(sAbandon, hook, DefaultAbandon);
}

dict_name_hook SetDictNameRecorder(dict_name_hook hook)
{
	return Exchange(sNameRecorder, hook, NoName);
}

dict_path_hook SetDictConfiguredPath(dict_path_hook hook)
{
	return Exchange(sConfiguredPath, hook, NoPath);
}

dict_cleanup_hook SetDictReleaseMemoryReserve(dict_cleanup_hook hook)
{
	return Exchange(sReleaseReserve, hook, NoRelease);
}

dict_flag_hook SetDictRunFinishedOnce(dict_flag_hook hook)
{
	return Exchange(sRunFinishedOnce, hook, NotFinished);
}
