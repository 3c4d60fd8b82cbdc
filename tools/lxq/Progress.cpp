#include "tools/lxq/Progress.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

bool sShown = false;
int sLastPercent = -1;

bool OnTerminal()
{
	static const bool terminal = isatty(STDERR_FILENO) == 1;
	return terminal;
}

} // namespace

void ShowProgress(const std::string& text)
{
	if (!OnTerminal())
		return;
	// Back to the line's start, the text, the rest of the line erased.
	fprintf(stderr, "\rlxq: %s\033[K", text.c_str());
	fflush(stderr);
	sShown = true;
}

void ShowPercent(const char* what, size_t done, size_t total)
{
	if (!OnTerminal() || total == 0)
		return;
	const int percent = int(done >= total ? 100 : done * 100 / total);
	if (percent == sLastPercent && sShown)
		return;
	sLastPercent = percent;
	ShowProgress(std::string(what) + " " + std::to_string(percent) + "%");
}

void ClearProgress()
{
	if (!sShown)
		return;
	// Callers report an error right after; errno stays theirs.
	const int error = errno;
	fputs("\r\033[K", stderr);
	fflush(stderr);
	errno = error;
	sShown = false;
	sLastPercent = -1;
}
