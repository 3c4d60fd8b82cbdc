#pragma once

// `lxq list [--dict FILE]`: reads text on standard input and prints each
// misspelled word, once per occurrence, one a line, in UTF-8 as it stands in
// the text. Spelling only: no suggestions, no punctuation or grammar checks.

// argv[0] is "list". Returns the process's exit status.
int RunListCommand(int argc, char** argv);
