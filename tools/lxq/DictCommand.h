#pragma once

// `lxq dict ...`: building, inspecting and changing dictionary files from
// the command line. Text on the command line, standard input and standard
// output is UTF-8; words are converted to and from Mac Roman here. Errors
// are one line on standard error and a non-zero exit; no alert window.

// argv[0] is "dict". Returns the process's exit status.
int RunDictCommand(int argc, char** argv);
