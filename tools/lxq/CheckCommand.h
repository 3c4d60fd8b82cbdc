#pragma once

// `lxq check [--dict FILE] [--json] [--option NAME=on|off]... [FILE...]`:
// checks each file (standard input when none is named) with the check run,
// answering Skip to every problem, and prints one line per problem:
// "FILE:LINE:COLUMN: KIND: text (suggestion, suggestion, ...)", columns in
// characters, or with --json one JSON object per line. Exit status 0 when
// there is no problem, 1 when there are problems, 2 on an error.

// argv[0] is "check". Returns the process's exit status.
int RunCheckCommand(int argc, char** argv);

// Sets the option named in "NAME=on" or "NAME=off" (the keys of the
// preference set "settings"); false, with the reason on stderr, otherwise.
bool SetToolOption(const char* setting);
