#pragma once

// The dictionary an lxq command checks with: the one named by --dict, or the
// bundled one beside the executable.

#include <string>

// The bundled dictionary's path; empty when the program's folder cannot be
// found.
std::string BundledDictionaryPath();

// Opens `path` read-only as the store's dictionary; on failure says why on
// standard error and returns false. The caller holds DictStoreLock.
bool OpenToolDictionary(const std::string& path);

// Takes "--dict FILE" at argv[*next] when it is there, and otherwise the
// bundled dictionary. False, with the reason on standard error, when the
// option lacks its file or no dictionary can be named.
bool ChooseToolDictionary(int argc, char** argv, int* next, std::string* path);
