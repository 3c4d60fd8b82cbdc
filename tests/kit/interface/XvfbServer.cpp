#include "tests/kit/interface/XvfbServer.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <filesystem>
#include <regex>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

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

bool Child::WaitForExit(int* status)
{
	if (fPid <= 0)
		return false;
	// The pid's descriptor turns readable when the child ends.
	const int process = int(syscall(SYS_pidfd_open, fPid, 0));
	if (process < 0)
		return false;
	pollfd fd = {process, POLLIN, 0};
	const bool ended = poll(&fd, 1, int(kBound / 1000)) == 1;
	close(process);
	if (!ended || waitpid(fPid, status, 0) != fPid)
		return false;
	fPid = -1;
	return true;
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

bool GiveOwnDictionary(const std::string& bundled, const std::string& dataHome)
{
	const std::filesystem::path folder = std::filesystem::path(dataHome) / "lexiquette" / "dictionaries";
	std::error_code error;
	std::filesystem::create_directories(folder, error);
	return !error && std::filesystem::copy_file(bundled, folder / std::filesystem::path(bundled).filename(), error);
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

namespace {

uint8_t EventType(const xcb_generic_event_t* event)
{
	return event->response_type & 0x7f;
}

// Drops the events that have come so far.
void Drain(xcb_connection_t* connection)
{
	while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
		free(event);
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
	xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
		connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
	const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
	free(reply);
	return atom;
}

} // namespace

bool WaitForEvent(
	xcb_connection_t* connection, const std::function<bool(const xcb_generic_event_t*)>& accept, bigtime_t deadline)
{
	for (;;) {
		// Events a reply brought in are already queued: take those first.
		while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
			const bool accepted = accept(event);
			free(event);
			if (accepted)
				return true;
		}
		const bigtime_t left = deadline - system_time();
		if (left <= 0 || xcb_connection_has_error(connection) != 0)
			return false;
		pollfd fd = {xcb_get_file_descriptor(connection), POLLIN, 0};
		if (poll(&fd, 1, int(left / 1000) + 1) < 0 && errno != EINTR)
			return false;
	}
}

// ScreenWatch

ScreenWatch::ScreenWatch(const std::string& display)
{
	fConnection = xcb_connect(display.c_str(), nullptr);
	if (xcb_connection_has_error(fConnection) != 0)
		return;
	fRoot = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data->root;
	const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
	xcb_change_window_attributes(fConnection, fRoot, XCB_CW_EVENT_MASK, &mask);
	const xcb_query_extension_reply_t* damage = xcb_get_extension_data(fConnection, &xcb_damage_id);
	if (damage == nullptr || !damage->present)
		return;
	free(xcb_damage_query_version_reply(
		fConnection, xcb_damage_query_version(fConnection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
		nullptr));
	// Every rectangle drawn is reported, so a wait can tell the areas apart.
	const uint32_t id = xcb_generate_id(fConnection);
	xcb_void_cookie_t created
		= xcb_damage_create_checked(fConnection, id, fRoot, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
	xcb_generic_error_t* error = xcb_request_check(fConnection, created);
	if (error != nullptr) {
		free(error);
		return;
	}
	fDamage = id;
	fDamageEvent = uint8_t(damage->first_event + XCB_DAMAGE_NOTIFY);
}

ScreenWatch::~ScreenWatch()
{
	xcb_disconnect(fConnection);
}

std::vector<uint32_t> ScreenWatch::Shot(const ScreenArea& area)
{
	std::vector<uint32_t> pixels;
	xcb_get_image_reply_t* reply = xcb_get_image_reply(fConnection,
		xcb_get_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, fRoot, int16_t(area.x), int16_t(area.y),
			uint16_t(area.width), uint16_t(area.height), ~0u),
		nullptr);
	if (reply != nullptr && xcb_get_image_data_length(reply) >= area.width * area.height * 4) {
		const uint8_t* data = xcb_get_image_data(reply);
		for (int i = 0; i < area.width * area.height; i++) {
			uint32_t pixel;
			memcpy(&pixel, data + 4 * i, 4);
			pixels.push_back(pixel & 0xffffff);
		}
	}
	free(reply);
	return pixels;
}

bool ScreenWatch::Damages(const xcb_generic_event_t* event, const ScreenArea& area) const
{
	if (fDamage == 0 || EventType(event) != fDamageEvent)
		return false;
	const xcb_rectangle_t& drawn = reinterpret_cast<const xcb_damage_notify_event_t*>(event)->area;
	return drawn.x < area.x + area.width && area.x < drawn.x + drawn.width && drawn.y < area.y + area.height
		&& area.y < drawn.y + drawn.height;
}

std::vector<uint32_t> ScreenWatch::WaitFor(
	const ScreenArea& area, const std::function<bool(const std::vector<uint32_t>&)>& wanted)
{
	if (!Valid())
		return {};
	const bigtime_t deadline = system_time() + kBound;
	for (;;) {
		// Drawing reported before the shot is in it; drawing after it is
		// reported after it, and wakes the wait below.
		Drain(fConnection);
		std::vector<uint32_t> shot = Shot(area);
		if (!shot.empty() && wanted(shot))
			return shot;
		if (!WaitForEvent(fConnection, [&](const xcb_generic_event_t* event) { return Damages(event, area); }, deadline))
			return {};
	}
}

std::vector<uint32_t> ScreenWatch::Drawn(const ScreenArea& area)
{
	const bigtime_t deadline = system_time() + kBound;
	for (;;) {
		std::vector<uint32_t> shot = WaitFor(area,
			[](const std::vector<uint32_t>& pixels) {
				return std::count(pixels.begin(), pixels.end(), pixels[0]) != long(pixels.size());
			});
		if (shot.empty())
			return {};
		// Once the round trip returns, every drawing the server did before it
		// has been reported: none into the area means the shot is current.
		free(xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), nullptr));
		bool drawnSince = false;
		while (xcb_generic_event_t* event = xcb_poll_for_event(fConnection)) {
			drawnSince = drawnSince || Damages(event, area);
			free(event);
		}
		if (!drawnSince)
			return shot;
		if (system_time() >= deadline)
			return {};
	}
}

bool ScreenWatch::WaitForChange(const ScreenArea& area, const std::vector<uint32_t>& before, int atLeast)
{
	return !WaitFor(area, [&](const std::vector<uint32_t>& shot) { return Differences(before, shot) > atLeast; })
				.empty();
}

std::string ScreenWatch::Title(uint32_t window)
{
	std::string title;
	for (xcb_atom_t property : {Atom(fConnection, "_NET_WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
		if (property == XCB_ATOM_NONE || !title.empty())
			continue;
		xcb_get_property_reply_t* reply = xcb_get_property_reply(fConnection,
			xcb_get_property(fConnection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
		if (reply != nullptr && reply->format == 8)
			title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
				size_t(xcb_get_property_value_length(reply)));
		free(reply);
	}
	return title;
}

uint32_t ScreenWatch::WaitForWindow(const std::string& title)
{
	if (xcb_connection_has_error(fConnection) != 0)
		return 0;
	const std::regex pattern(title);
	const bigtime_t deadline = system_time() + kBound;
	for (;;) {
		// A window mapped after the look below is reported by a MapNotify to
		// the root's SubstructureNotify.
		Drain(fConnection);
		xcb_query_tree_reply_t* tree
			= xcb_query_tree_reply(fConnection, xcb_query_tree(fConnection, fRoot), nullptr);
		uint32_t found = 0;
		if (tree != nullptr) {
			const xcb_window_t* children = xcb_query_tree_children(tree);
			for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && found == 0; i--) {
				// A title given later is reported by a PropertyNotify.
				const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
				xcb_change_window_attributes(fConnection, children[i], XCB_CW_EVENT_MASK, &mask);
				xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
					fConnection, xcb_get_window_attributes(fConnection, children[i]), nullptr);
				if (attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE
					&& std::regex_search(Title(children[i]), pattern))
					found = children[i];
				free(attributes);
			}
		}
		free(tree);
		if (found != 0)
			return found;
		auto shown = [](const xcb_generic_event_t* event) {
			return EventType(event) == XCB_MAP_NOTIFY || EventType(event) == XCB_PROPERTY_NOTIFY;
		};
		if (!WaitForEvent(fConnection, shown, deadline))
			return 0;
	}
}

bool ScreenWatch::WaitUntilHidden(uint32_t window)
{
	const bigtime_t deadline = system_time() + kBound;
	for (;;) {
		// An unmapping after the look below is reported to the root's SubstructureNotify.
		Drain(fConnection);
		xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
			fConnection, xcb_get_window_attributes(fConnection, window), nullptr);
		const bool shown = attributes != nullptr && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
		free(attributes);
		if (!shown)
			return true;
		auto gone = [window](const xcb_generic_event_t* event) {
			if (EventType(event) == XCB_UNMAP_NOTIFY)
				return reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == window;
			if (EventType(event) == XCB_DESTROY_NOTIFY)
				return reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window;
			return false;
		};
		if (!WaitForEvent(fConnection, gone, deadline))
			return false;
	}
}

// ClipboardWatch

ClipboardWatch::ClipboardWatch(const std::string& display)
{
	fConnection = xcb_connect(display.c_str(), nullptr);
	if (xcb_connection_has_error(fConnection) != 0)
		return;
	const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(fConnection, &xcb_xfixes_id);
	if (fixes == nullptr || !fixes->present)
		return;
	free(xcb_xfixes_query_version_reply(fConnection, xcb_xfixes_query_version(fConnection, 5, 0), nullptr));
	fClipboard = Atom(fConnection, "CLIPBOARD");
	const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data->root;
	xcb_void_cookie_t selected = xcb_xfixes_select_selection_input_checked(fConnection, root, fClipboard,
		XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
			| XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
	xcb_generic_error_t* error = xcb_request_check(fConnection, selected);
	if (error != nullptr) {
		free(error);
		return;
	}
	fOwnerEvent = uint8_t(fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
	fValid = true;
}

ClipboardWatch::~ClipboardWatch()
{
	xcb_disconnect(fConnection);
}

uint32_t ClipboardWatch::Owner()
{
	xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
		fConnection, xcb_get_selection_owner(fConnection, fClipboard), nullptr);
	const uint32_t owner = reply != nullptr ? reply->owner : 0;
	free(reply);
	return owner;
}

bool ClipboardWatch::WaitFor(const std::function<bool()>& ready)
{
	if (!fValid)
		return false;
	const bigtime_t deadline = system_time() + kBound;
	for (;;) {
		// A change of owner after this drain wakes the wait below.
		Drain(fConnection);
		if (ready())
			return true;
		auto changed = [this](const xcb_generic_event_t* event) { return EventType(event) == fOwnerEvent; };
		if (!WaitForEvent(fConnection, changed, deadline))
			return false;
	}
}

bool ClipboardWatch::WaitForOwnerOtherThan(uint32_t previous)
{
	return WaitFor([&] {
		const uint32_t owner = Owner();
		return owner != 0 && owner != previous;
	});
}
