#pragma once

// `lxq suggest [--dict FILE] [WORD...]`: for each word (or each line of
// standard input) one line: the word, a tab, then "*" when the spelling
// check accepts it, or the guess list's rows for it separated by ", ".
// Without --dict, the bundled dictionary next to the executable. Text is
// UTF-8 in and out; words are converted to and from Mac Roman here.

// argv[0] is "suggest". Returns the process's exit status.
int RunSuggestCommand(int argc, char** argv);
