#pragma once

// The tiny dictionary a fuzz target checks with: built once from `words`
// in a fresh folder under /tmp, closed and removed when the process ends.
// Alerts go nowhere. Aborts when it cannot be made.

#include <string>
#include <vector>

// The dictionary's path; `name` names the folder (lxq-NAME-XXXXXX).
std::string MakeFuzzDictionary(const char* name, const std::vector<std::string>& words);
