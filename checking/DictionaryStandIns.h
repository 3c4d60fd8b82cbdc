#pragma once

// STAND-IN for the dictionary store (dictionary/). Declares, exactly as the
// store's headers do (DictStore.h, DictMemory.h, StorageErrors.h,
// DictHooks.h), only what the check run, the text sources and the
// application use, and defines it with the least behaviour that lets the
// program run: no dictionary is ever open and every lookup fails. To switch
// to the store, delete this pair, include those four headers instead and
// link the dictionary library.

#include <string>

#include "kit/support/Locker.h"
#include "kit/support/SupportDefs.h"

// DictStore.h

extern BLocker DictStoreLock;
void DictOpen(int16 mode, const char* path);
bool DictLookup(const char* word, int32& pos);
void DictSave();
void DictClose();
void ProbeMemory();
bool DictPageInMemory();

// DictMemory.h

bool GrowBlock(void*& block, int32& size, int32 delta);

template<typename T>
bool GrowBlock(T*& block, int32& size, int32 delta)
{
	void* raw = block;
	if (!GrowBlock(raw, size, delta))
		return false;
	block = static_cast<T*>(raw);
	return true;
}

void FreeBlock(void*& block);

template<typename T>
void FreeBlock(T*& block)
{
	void* raw = block;
	FreeBlock(raw);
	block = nullptr;
}

// StorageErrors.h

void ReportError(const char* text, int32 code);
[[noreturn]] void FatalProblem(int32 code);

// DictHooks.h

typedef void (*dict_cleanup_hook)();
dict_cleanup_hook SetDictQuitCleanup(dict_cleanup_hook hook);
typedef void (*dict_abandon_hook)(const char* fatalText);
dict_abandon_hook SetDictAbandonProgram(dict_abandon_hook hook);
typedef void (*dict_name_hook)(const char* path);
dict_name_hook SetDictNameRecorder(dict_name_hook hook);
typedef std::string (*dict_path_hook)();
dict_path_hook SetDictConfiguredPath(dict_path_hook hook);
dict_cleanup_hook SetDictReleaseMemoryReserve(dict_cleanup_hook hook);
typedef bool (*dict_flag_hook)();
dict_flag_hook SetDictRunFinishedOnce(dict_flag_hook hook);
