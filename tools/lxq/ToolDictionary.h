#pragma once

// The dictionary an lxq command checks with: the one named by --dict, or the
// bundled one beside the executable.

#include <string>
#include <vector>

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

// The user's dictionary folder, $XDG_DATA_HOME/lexiquette/dictionaries
// (made when `create` is set); empty when it cannot be named or made.
std::string UserDictionaryFolder(bool create);

// The installed dictionaries (files named *.lxqd): the user's dictionary
// folder first, then the program's folder; a name found in the user's
// folder hides the program's file of that name.
std::vector<std::string> InstalledDictionaries();

// The installed dictionary called `name`: its file name without ".lxqd"
// (any case), or a language name or code an editor may pass ("en_US",
// "british", "fr", "deutsch", ...). Empty when there is none.
std::string FindInstalledDictionary(const std::string& name);
