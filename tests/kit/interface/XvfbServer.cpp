#include "tests/kit/interface/XvfbServer.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

extern char** environ;

bool Child::Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
	posix_spawn_file_actions_t* actions)
{
	// A variable given in `env` replaces the one of the same name.
	auto replaced = [&env](const char* entry) {
		for (const std::string& e : env) {
			size_t name = e.find('=');
			if (name != std::string::npos && strncmp(entry, e.c_str(), name + 1) == 0)
				return true;
		}
		return false;
	};
	std::vector<std::string> environment;
	for (char** e = environ; *e != nullptr; e++) {
		if (strncmp(*e, "KIT_DISPLAY=", 12) != 0 && strncmp(*e, "DISPLAY=", 8) != 0 && !replaced(*e))
			environment.push_back(*e);
	}
	environment.insert(environment.end(), env.begin(), env.end());
	std::vector<char*> argv;
	for (const std::string& a : args)
		argv.push_back(const_cast<char*>(a.c_str()));
	argv.push_back(nullptr);
	std::vector<char*> envp;
	for (const std::string& e : environment)
		envp.push_back(const_cast<char*>(e.c_str()));
	envp.push_back(nullptr);
	return posix_spawnp(&fPid, argv[0], actions, nullptr, argv.data(), envp.data()) == 0;
}

Child::~Child()
{
	if (fPid > 0) {
		kill(fPid, SIGTERM);
		waitpid(fPid, nullptr, 0);
	}
}

bool Child::Exited()
{
	if (fPid > 0 && waitpid(fPid, nullptr, WNOHANG) == fPid)
		fPid = -1;
	return fPid <= 0;
}

std::string RunCommand(const std::string& command)
{
	std::string output;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return output;
	char buffer[4096];
	size_t count;
	while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, count);
	pclose(pipe);
	return output;
}

bool XvfbServer::Start()
{
	if (RunCommand("command -v Xvfb >/dev/null && echo yes") != "yes\n")
		return false;
	// Xvfb chooses a free display number itself and writes it to the pipe
	// once it accepts connections, so parallel runs never meet. Without
	// -noreset it resets whenever its last client leaves (a screenshot's
	// connection, say), and a program connecting meanwhile may fail.
	int report[2];
	if (pipe2(report, O_CLOEXEC) != 0)
		return false;
	fXvfb = std::make_unique<Child>();
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_adddup2(&actions, report[1], 3);
	bool started = fXvfb->Start(
		{"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}, {}, &actions);
	posix_spawn_file_actions_destroy(&actions);
	close(report[1]);
	std::string number;
	for (bigtime_t start = system_time(); started && system_time() - start < kBound;) {
		pollfd fd = {report[0], POLLIN, 0};
		if (poll(&fd, 1, 100) <= 0)
			continue;
		char c;
		if (read(report[0], &c, 1) != 1 || c == '\n')
			break;
		number += c;
	}
	close(report[0]);
	if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
		return false;
	fDisplay = ":" + number;
	return true;
}

std::vector<uint32_t> Screenshot(const std::string& display, int x, int y, int width, int height)
{
	std::vector<uint32_t> pixels;
	xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
	if (xcb_connection_has_error(connection) == 0) {
		xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
		xcb_get_image_reply_t* reply = xcb_get_image_reply(connection,
			xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(x), int16_t(y), uint16_t(width),
				uint16_t(height), ~0u),
			nullptr);
		if (reply != nullptr && xcb_get_image_data_length(reply) >= width * height * 4) {
			const uint8_t* data = xcb_get_image_data(reply);
			for (int i = 0; i < width * height; i++) {
				uint32_t pixel;
				memcpy(&pixel, data + 4 * i, 4);
				pixels.push_back(pixel & 0xffffff);
			}
		}
		free(reply);
	}
	xcb_disconnect(connection);
	return pixels;
}

int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
	if (a.size() != b.size())
		return -1;
	int count = 0;
	for (size_t i = 0; i < a.size(); i++)
		count += a[i] != b[i] ? 1 : 0;
	return count;
}

std::vector<uint32_t> SettledShot(const std::function<std::vector<uint32_t>()>& shoot)
{
	std::vector<uint32_t> last = shoot();
	for (bigtime_t waited = 0; waited < kBound; waited += 50000) {
		snooze(50000);
		std::vector<uint32_t> next = shoot();
		bool varied = !next.empty() && std::count(next.begin(), next.end(), next[0]) != long(next.size());
		if (varied && next == last)
			return next;
		last = next;
	}
	return {};
}

bool WaitForChange(const std::vector<uint32_t>& before, const std::function<std::vector<uint32_t>()>& shoot)
{
	for (bigtime_t waited = 0; waited < kBound; waited += 50000) {
		snooze(50000);
		if (Differences(before, shoot()) > 20)
			return true;
	}
	return false;
}
