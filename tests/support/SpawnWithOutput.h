#pragma once

// Starts a program whose standard output the test reads: `args` (the
// program first) with this process's environment, where `env` entries
// ("NAME=value") replace or add variables. Returns the read end of the pipe
// (the caller closes it) and the child's id in *pid; -1 when it could not be
// started.

#include <cstring>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" char** environ;

inline int SpawnWithOutput(const std::vector<std::string>& args, pid_t* pid, const std::vector<std::string>& env = {})
{
	std::vector<std::string> environment;
	for (char** entry = environ; *entry != nullptr; entry++) {
		const char* equals = strchr(*entry, '=');
		const size_t nameLength = equals != nullptr ? size_t(equals - *entry) + 1 : strlen(*entry);
		bool replaced = false;
		for (const std::string& added : env)
			replaced = replaced || added.compare(0, nameLength, *entry, nameLength) == 0;
		if (!replaced)
			environment.push_back(*entry);
	}
	environment.insert(environment.end(), env.begin(), env.end());
	std::vector<char*> argv;
	for (const std::string& arg : args)
		argv.push_back(const_cast<char*>(arg.c_str()));
	argv.push_back(nullptr);
	std::vector<char*> envp;
	for (const std::string& entry : environment)
		envp.push_back(const_cast<char*>(entry.c_str()));
	envp.push_back(nullptr);

	int output[2];
	if (pipe(output) != 0)
		return -1;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, output[1], 1);
	posix_spawn_file_actions_addclose(&actions, output[0]);
	const int error = posix_spawn(pid, argv[0], &actions, nullptr, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	close(output[1]);
	if (error != 0) {
		close(output[0]);
		return -1;
	}
	return output[0];
}
