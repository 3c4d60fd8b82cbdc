#pragma once

// What the dictionary store needs from the program around it, as functions
// the program installs at start-up. The store sits below the application
// and the check run and must not know them; until something is installed,
// the defaults below make the store usable on its own (tests, lxq).
//
// Every setter returns the previous function; passing null restores the
// default. Install the hooks before the store is first used; they are read
// without a lock.

#include <exception>
#include <string>

// Thrown by the default abandon hook: the fatal path has shown its alert and
// run the quit clean-up, and the program (or the tool) should end. `what()`
// is the text of the fatal alert.
class DictAbandoned : public std::exception {
public:
	explicit DictAbandoned(std::string text) : fText(std::move(text)) {}
	const char* what() const noexcept override { return fText.c_str(); }

private:
	std::string fText;
};

// The quit clean-up of the fatal path: close the document, the dictionary
// (DictClose), save the settings. Default: DictClose().
typedef void (*dict_cleanup_hook)();
dict_cleanup_hook SetDictQuitCleanup(dict_cleanup_hook hook);

// The last step of the fatal path; must not return (the application's
// AbandonProgram throws its DeathException). Default: throw DictAbandoned
// with the text of the last fatal alert. If an installed hook returns, the
// store throws DictAbandoned itself.
typedef void (*dict_abandon_hook)(const char* fatalText);
dict_abandon_hook SetDictAbandonProgram(dict_abandon_hook hook);

// Records the path of the dictionary just opened (the application's
// SetDictionaryName). Default: nothing.
typedef void (*dict_name_hook)(const char* path);
dict_name_hook SetDictNameRecorder(dict_name_hook hook);

// The configured dictionary path (the setting "dictname"); an empty string
// when there is none. Default: empty.
typedef std::string (*dict_path_hook)();
dict_path_hook SetDictConfiguredPath(dict_path_hook hook);

// Asks the user for a dictionary file; the chosen path, or empty when the
// user cancelled. Default: cancelled.
dict_path_hook SetDictAskForDictionary(dict_path_hook hook);

// Releases the check run's MemoryReserve before an out-of-memory alert.
// Default: nothing.
dict_cleanup_hook SetDictReleaseMemoryReserve(dict_cleanup_hook hook);

// Whether a check run has finished in this process (the check run's
// runFinishedOnce); while true, DictSave writes nothing. Default: false.
typedef bool (*dict_flag_hook)();
dict_flag_hook SetDictRunFinishedOnce(dict_flag_hook hook);

// The folder searched for dictionary files. Empty (the default) means the
// folder of the running executable. For tests and tools.
void SetDictProgramFolder(const char* folder);

// The user's dictionary folder, scanned before the program's. Empty (the
// default) means $XDG_DATA_HOME/lexiquette/dictionaries. For tests and tools.
void SetDictUserFolder(const char* folder);

// Used by the store.
void RunDictQuitCleanup();
[[noreturn]] void RunDictAbandonProgram(const char* fatalText);
void RecordDictionaryName(const char* path);
std::string ConfiguredDictionaryPath();
std::string AskForDictionary();
void ReleaseMemoryReserve();
bool DictRunHasFinishedOnce();
std::string DictProgramFolder();
