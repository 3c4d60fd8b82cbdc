#pragma once

// The options an lxq command checks with: the user's, as the program last
// saved them, read without creating or locking anything (a settings folder
// that is missing or read-only is fine), or the defaults.

#include <string>

// Sets the live options from the user's settings; the defaults where there
// are none or they cannot be read.
void LoadToolOptions();

// The dictionary the program last used (its setting "dictname") when that
// file still exists; empty otherwise.
std::string ToolConfiguredDictionary();
