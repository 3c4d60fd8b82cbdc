#pragma once

// Progress of a long command, on one line of standard error that is
// rewritten in place, only when standard error is a terminal: a command
// whose output goes to a pipe or a file says nothing extra.

#include <string>

// Shows "lxq: TEXT" on the progress line (replacing what it showed).
void ShowProgress(const std::string& text);

// Shows "lxq: WHAT N%" when the percentage of done/total changed since the
// last call.
void ShowPercent(const char* what, size_t done, size_t total);

// Clears the progress line, if one is shown, so that other output starts
// at the beginning of a clean line. Leaves errno as it was.
void ClearProgress();
