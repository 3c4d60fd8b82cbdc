#include "tools/lxq/DictionarySaver.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>


extern char** environ;

namespace {

// Runs `program` with `arguments`, standard output into *output; its exit
// status, or -1 when it could not be run (*why says why).
int RunProgram(const std::string& program, const std::vector<std::string>& arguments, std::string* output, std::string* why)
{
	int pipeEnds[2];
	if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
		*why = strerror(errno);
		return -1;
	}
	std::vector<char*> argv;
	for (const std::string& each : arguments)
		argv.push_back(const_cast<char*>(each.c_str()));
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	sigset_t none;
	sigemptyset(&none);
	posix_spawnattr_setsigmask(&attributes, &none);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
	pid_t child = 0;
	const int error = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	close(pipeEnds[1]);
	if (error != 0) {
		close(pipeEnds[0]);
		*why = strerror(error);
		return -1;
	}
	char buffer[4096];
	for (;;) {
		const ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			break;
		output->append(buffer, size_t(got));
	}
	close(pipeEnds[0]);
	int status = 0;
	while (waitpid(child, &status, 0) < 0) {
		if (errno != EINTR) {
			*why = strerror(errno);
			return -1;
		}
	}
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

DictionarySaver::DictionarySaver(std::string program, FailureFunction failed)
	: fProgram(std::move(program)),
	  fFailed(std::move(failed)),
	  fThread([this] { Run(); })
{
}

DictionarySaver::~DictionarySaver()
{
	Finish();
}

void DictionarySaver::Save(const std::string& path, const std::string& word)
{
	std::lock_guard<std::mutex> lock(fLock);
	fWords.emplace_back(path, word);
	fWake.notify_one();
}

void DictionarySaver::Finish()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fFinishing = true;
		fWake.notify_one();
	}
	if (fThread.joinable())
		fThread.join();
}

bool DictionarySaver::SaveOne(const std::string& path, const std::string& word, std::string* why)
{
	std::string output;
	const int status = RunProgram(fProgram, {"lxq", "dict", "add", path, word}, &output, why);
	if (status < 0)
		return false;
	if (status != 0) {
		*why = "lxq dict add ended with status " + std::to_string(status);
		return false;
	}
	output.clear();
	// The add reports success on a dictionary another program holds for
	// writing; only the file itself tells.
	if (RunProgram(fProgram, {"lxq", "dict", "lookup", path, word}, &output, why) != 0)
		return false;
	if (output != word + "\tfound\n") {
		*why = "the word is not in the file after the add";
		return false;
	}
	return true;
}

void DictionarySaver::Run()
{
	for (;;) {
		std::pair<std::string, std::string> next;
		{
			std::unique_lock<std::mutex> lock(fLock);
			fWake.wait(lock, [this] { return fFinishing || !fWords.empty(); });
			if (fWords.empty())
				return;
			next = std::move(fWords.front());
			fWords.pop_front();
		}
		std::string why;
		if (!SaveOne(next.first, next.second, &why))
			fFailed("lexiquette: \"" + next.second + "\" was not added to " + next.first + ": " + why);
	}
}
