#pragma once

// An Xvfb server of the test's own, and child processes to run against it.
// Every wait on another process is bounded by kBound.

#include <cstdint>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <vector>

#include "kit/kernel/OS.h"

constexpr bigtime_t kBound = 10000000; // for each wait on another process

// A child process with its own environment additions; killed on destruction.
class Child {
public:
	// The environment is ours without DISPLAY and KIT_DISPLAY, plus `env`
	// (whose variables replace ours of the same names).
	bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
		posix_spawn_file_actions_t* actions = nullptr);
	~Child();
	// True once the child has ended (it is then reaped, never signalled).
	bool Exited();

private:
	pid_t fPid = -1;
};

// Runs a shell command to its end (bounded by `timeout` in the command) and gives its output.
std::string RunCommand(const std::string& command);

class XvfbServer {
public:
	// Starts Xvfb on a free display number; false when it cannot run.
	bool Start();
	const std::string& Display() const { return fDisplay; }

private:
	std::unique_ptr<Child> fXvfb;
	std::string fDisplay;
};

// The root window's pixels in a rectangle, as 0xRRGGBB values; empty when
// they cannot be read.
std::vector<uint32_t> Screenshot(const std::string& display, int x, int y, int width, int height);

// Pixels that differ between two shots of the same rectangle (-1 when the
// sizes differ).
int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

// Shoots until two shots in a row agree and show more than one colour (the
// window has drawn); empty after kBound.
std::vector<uint32_t> SettledShot(const std::function<std::vector<uint32_t>()>& shoot);

// Waits (at most kBound) until `shoot` gives something else than `before`.
bool WaitForChange(const std::vector<uint32_t>& before, const std::function<std::vector<uint32_t>()>& shoot);
