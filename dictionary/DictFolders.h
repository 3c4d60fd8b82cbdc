#pragma once

// Where dictionary files are found, and how a file is known to be one.
//
// Two folders hold dictionaries: the user's (DictUserFolder, scanned first)
// and the program's (DictProgramFolder, where an installed program keeps its
// bundled ones, usually read-only). A read-only dictionary of the program's
// folder is copied into the user's folder before it is opened, once, so
// that words can be added and survive upgrades of the program.

#include <string>
#include <vector>

// $XDG_DATA_HOME/lexiquette/dictionaries (default ~/.local/share/...), or
// the folder set with SetDictUserFolder; empty when no home is known.
std::string DictUserFolder();

// Whether `path` (links not followed) is a plain file that is a dictionary:
// its type attribute is the dictionary type or, where a file system or a
// copy lost the attribute, its first sector is a dictionary header (a
// header a text file cannot pass: a 0-filled sector after six bytes).
bool IsDictionaryFile(const char* path);

// The dictionary files of the user's folder, then those of the program's
// folder whose name the user's folder does not already hold (its copy of
// them); each folder in name order. *scanFailed is set when the program's
// folder could not be listed (a missing user folder is normal).
std::vector<std::string> ListDictionaryFiles(bool* scanFailed = nullptr);

// The path to open for `path`: itself, unless it is a read-only file of
// the program's folder; then the user's copy of it, made first when there
// is none (crash-safe, keeping the type attribute). When no copy can be
// made, `path` itself (it opens locked).
std::string WritableDictionaryFor(const std::string& path);
