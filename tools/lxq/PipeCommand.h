#pragma once

// `lxq pipe` (also `lxq -a`): the line protocol that editors speak to an
// ispell-style checker over a pipe. lxq answers with a version line, then
// reads standard input a line at a time. A line that starts with one of
// the command characters is a command:
//   *word   add the word to the personal word list
//   &word   add it in lower case (any capitalisation is then accepted)
//   @word   accept the word until the end of the session
//   #       save the personal word list
//   !  %    terse mode on (correct words get no answer) / off
//   +  -  ~ (TeX mode on, off, a file type) accepted and ignored
//   ^text   check text, which may start with a command character
// Any other line is checked. Each word of a checked line gets one answer
// line ("*" correct, "& WORD COUNT OFFSET: GUESS, GUESS, ..." misspelled,
// "# WORD OFFSET" misspelled without guesses), the correct ones only
// outside terse mode; an empty line ends the answers for the line.
// OFFSET counts characters from the start of the line as it was sent.
//
// Input is UTF-8; a line that is not valid UTF-8 is read as ISO 8859-1 and
// answered in it (what an editor that talks 8-bit sends), as is every line
// with --encoding=iso-8859-1.

// argv[0] is "pipe" or "-a". Returns the process's exit status.
int RunPipeCommand(int argc, char** argv);

// Prints the version line the pipe starts with (`lxq -v`, `lxq -vv`).
void PrintPipeVersion();
