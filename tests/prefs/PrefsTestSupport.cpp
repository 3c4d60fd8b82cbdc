#include "tests/prefs/PrefsTestSupport.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void SetOrUnset(const char* name, bool had, const std::string& value)
{
	if (had)
		setenv(name, value.c_str(), 1);
	else
		unsetenv(name);
}

} // namespace

ScratchSettings::ScratchSettings()
{
	char pattern[] = "/tmp/lxq-prefs-XXXXXX";
	const char* made = mkdtemp(pattern);
	EXPECT_NE(made, nullptr);
	fPath = made != nullptr ? made : "/tmp";
	if (const char* old = getenv("XDG_CONFIG_HOME")) {
		fHadConfig = true;
		fOldConfig = old;
	}
	if (const char* old = getenv("KIT_COMMON_SETTINGS_DIR")) {
		fHadCommon = true;
		fOldCommon = old;
	}
	setenv("XDG_CONFIG_HOME", (fPath + "/user").c_str(), 1);
	setenv("KIT_COMMON_SETTINGS_DIR", (fPath + "/common").c_str(), 1);
}

ScratchSettings::~ScratchSettings()
{
	SetOrUnset("XDG_CONFIG_HOME", fHadConfig, fOldConfig);
	SetOrUnset("KIT_COMMON_SETTINGS_DIR", fHadCommon, fOldCommon);
	std::error_code ignored;
	std::filesystem::remove_all(fPath, ignored);
}

void PrefsTest::SetUp()
{
	ASSERT_EQ(PREFInit(kAppName, &fApp), B_OK);
	ASSERT_NE(fApp, nullptr);
}

void PrefsTest::TearDown()
{
	if (fApp != nullptr) {
		EXPECT_EQ(PREFShutdown(fApp), B_OK);
	}
}

std::string PrefsTest::SetFile(const char* name) const
{
	return fSettings.Path() + "/user/_LP_" + kAppName + "/" + name;
}

std::string ReadWholeFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), std::streamsize(bytes.size()));
}

bool FileExists(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
	const std::vector<std::string>& environment, std::string* output, int timeoutSeconds)
{
	int pipeFds[2];
	if (pipe2(pipeFds, O_CLOEXEC) != 0)
		return -1;
	// Each extra entry replaces the inherited one of its name; a bare name
	// removes it.
	std::vector<std::string> env;
	auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
	for (char** each = environ; *each != nullptr; each++) {
		std::string entry = *each;
		bool replaced = false;
		for (const std::string& extra : environment)
			replaced |= nameOf(extra) == nameOf(entry);
		if (!replaced)
			env.push_back(entry);
	}
	for (const std::string& extra : environment) {
		if (extra.find('=') != std::string::npos)
			env.push_back(extra);
	}
	std::vector<char*> argv{const_cast<char*>(program.c_str())};
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	std::vector<char*> envp;
	for (std::string& entry : env)
		envp.push_back(entry.data());
	envp.push_back(nullptr);

	pid_t child = fork();
	if (child < 0)
		return -1;
	if (child == 0) {
		dup2(pipeFds[1], STDOUT_FILENO);
		execve(program.c_str(), argv.data(), envp.data());
		_exit(127);
	}
	close(pipeFds[1]);
	output->clear();
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
	bool timedOut = false;
	for (;;) {
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
		if (left.count() <= 0) {
			timedOut = true;
			break;
		}
		struct pollfd pfd = {pipeFds[0], POLLIN, 0};
		int ready = poll(&pfd, 1, int(left.count()));
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready <= 0)
			continue;
		char buffer[4096];
		ssize_t got = read(pipeFds[0], buffer, sizeof(buffer));
		if (got <= 0)
			break;
		output->append(buffer, size_t(got));
	}
	close(pipeFds[0]);
	if (timedOut)
		kill(child, SIGKILL);
	int status = 0;
	waitpid(child, &status, 0);
	if (timedOut || !WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}

std::string BuiltFile(const std::string& relative)
{
	const char* binary = getenv("LXQ_BINARY_DIR");
	return std::string(binary != nullptr ? binary : ".") + "/" + relative;
}
