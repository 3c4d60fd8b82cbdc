#pragma once

// One word's answer as the spelling dialog would give it: accepted, or the
// guess list's rows.

#include <string>
#include <vector>

// True when the spelling check accepts `macRoman` (a word in Mac Roman, its
// first letter as typed); otherwise false, with the guess list's rows for
// it (Mac Roman) in `guesses`. The caller holds DictStoreLock with a
// dictionary open.
bool SuggestForWord(const std::string& macRoman, std::vector<std::string>* guesses);
