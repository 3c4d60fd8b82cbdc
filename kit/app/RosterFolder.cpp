#include "kit/app/RosterFolder.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "kit/storage/FindDirectory.h"
#include "kit/storage/SafeFileWriter.h"
#include "kit/storage/StorageDefs.h"
#include "kit/support/Errors.h"

namespace {

constexpr const char* kEntryMagic = "LXQ-ROSTER 1";
constexpr size_t kMaxEntrySize = 8192;

// A folder safe to keep sockets in: ours, a real folder, closed to others.
bool IsPrivateFolder(const std::string& path)
{
	struct stat info;
	if (lstat(path.c_str(), &info) != 0)
		return false;
	return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

bool MakePrivateFolder(const std::string& path)
{
	if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
		return false;
	return IsPrivateFolder(path);
}

std::string ReadSmallFile(const std::string& path, size_t limit)
{
	FILE* file = fopen(path.c_str(), "rbe");
	if (file == nullptr)
		return std::string();
	std::string text(limit + 1, '\0');
	const size_t read = fread(text.data(), 1, text.size(), file);
	fclose(file);
	text.resize(read);
	return read > limit ? std::string() : text;
}

bool ParseInteger(std::string_view text, int64 minimum, int64 maximum, int64* value)
{
	if (text.empty() || text.size() > 20)
		return false;
	int64 result = 0;
	bool negative = false;
	size_t at = 0;
	if (text[0] == '-') {
		negative = true;
		at = 1;
		if (text.size() == 1)
			return false;
	}
	for (; at < text.size(); at++) {
		if (!isdigit(static_cast<unsigned char>(text[at])))
			return false;
		if (result > (INT64_MAX - 9) / 10)
			return false;
		result = result * 10 + (text[at] - '0');
	}
	if (negative)
		result = -result;
	if (result < minimum || result > maximum)
		return false;
	*value = result;
	return true;
}

std::string EntryPath(const std::string& folder, int32 team)
{
	return folder + "/" + std::to_string(team) + ".app";
}

std::string EscapedSignature(const std::string& signature)
{
	std::string name;
	for (unsigned char c : signature) {
		c = static_cast<unsigned char>(tolower(c));
		if (isalnum(c) || c == '-' || c == '_' || (c == '.' && !name.empty()))
			name += char(c);
		else {
			char code[4];
			snprintf(code, sizeof(code), "%%%02X", c);
			name += code;
		}
	}
	return name;
}

std::string KnownAppsFolder(bool create)
{
	char data[B_PATH_NAME_LENGTH];
	if (find_directory(B_USER_DATA_DIRECTORY, 0, create, data, sizeof(data)) != B_OK)
		return std::string();
	std::string folder = std::string(data) + "/lexiquette-kit";
	if (create)
		mkdir(folder.c_str(), 0700);
	folder += "/apps";
	if (create)
		mkdir(folder.c_str(), 0700);
	return folder;
}

} // namespace

status_t roster_folder(std::string* path)
{
	std::string folder;
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime))
		folder = std::string(runtime) + "/lexiquette-kit";
	else
		folder = "/tmp/lexiquette-kit-" + std::to_string(geteuid());
	if (!MakePrivateFolder(folder))
		return B_NOT_ALLOWED;
	// The longest socket name must fit in a socket address.
	if (roster_socket_path(folder, INT32_MAX).size() >= sizeof(sockaddr_un::sun_path))
		return B_NAME_TOO_LONG;
	*path = folder;
	return B_OK;
}

std::string roster_socket_path(const std::string& folder, int32 team)
{
	return folder + "/" + std::to_string(team) + ".sock";
}

int64 process_start_time(int32 team)
{
	if (team <= 0)
		return -1;
	const std::string stat = ReadSmallFile("/proc/" + std::to_string(team) + "/stat", 4096);
	// The command name in parentheses may hold anything; the fields after
	// the last ')' are plain: state is field 3, the start time field 22.
	const size_t close = stat.rfind(')');
	if (close == std::string::npos)
		return -1;
	std::istringstream fields(stat.substr(close + 1));
	std::string field;
	for (int number = 3; number <= 22; number++) {
		if (!(fields >> field))
			return -1;
	}
	int64 value = -1;
	return ParseInteger(field, 0, INT64_MAX, &value) ? value : -1;
}

int64 own_process_start_time()
{
	static std::mutex lock;
	static int32 knownTeam = -1;
	static int64 knownStart = -1;
	const int32 team = int32(getpid());
	std::lock_guard<std::mutex> guard(lock);
	if (knownTeam != team) {
		knownStart = process_start_time(team);
		knownTeam = team;
	}
	return knownStart;
}

std::string FormatRosterEntry(const RosterEntry& entry)
{
	std::string text = kEntryMagic;
	text += "\nsignature " + entry.signature;
	text += "\nteam " + std::to_string(entry.team);
	text += "\nstart " + std::to_string(entry.startTime);
	text += "\nport " + std::to_string(entry.port);
	text += "\nflags " + std::to_string(entry.flags);
	text += "\nexe " + entry.executable;
	text += "\n";
	return text;
}

bool ParseRosterEntry(std::string_view text, RosterEntry* entry)
{
	if (text.size() > kMaxEntrySize)
		return false;
	RosterEntry parsed;
	int seen = 0;
	bool first = true;
	while (!text.empty()) {
		const size_t end = text.find('\n');
		if (end == std::string_view::npos)
			return false; // every line ends with a line feed
		const std::string_view line = text.substr(0, end);
		text.remove_prefix(end + 1);
		if (line.find('\0') != std::string_view::npos)
			return false;
		if (first) {
			if (line != kEntryMagic)
				return false;
			first = false;
			continue;
		}
		const size_t space = line.find(' ');
		if (space == std::string_view::npos)
			return false;
		const std::string_view key = line.substr(0, space);
		const std::string_view value = line.substr(space + 1);
		int64 number = 0;
		if (key == "signature" && !value.empty()) {
			parsed.signature = value;
			seen |= 1;
		} else if (key == "team" && ParseInteger(value, 1, INT32_MAX, &number)) {
			parsed.team = int32(number);
			seen |= 2;
		} else if (key == "start" && ParseInteger(value, 0, INT64_MAX, &number)) {
			parsed.startTime = number;
			seen |= 4;
		} else if (key == "port" && ParseInteger(value, -1, INT32_MAX, &number)) {
			parsed.port = int32(number);
			seen |= 8;
		} else if (key == "flags" && ParseInteger(value, 0, UINT32_MAX, &number)) {
			parsed.flags = uint32(number);
			seen |= 16;
		} else if (key == "exe") {
			parsed.executable = value;
			seen |= 32;
		} else {
			return false;
		}
	}
	if (seen != 63)
		return false;
	*entry = parsed;
	return true;
}

status_t WriteRosterEntry(const RosterEntry& entry)
{
	std::string folder;
	status_t status = roster_folder(&folder);
	if (status != B_OK)
		return status;
	const std::string text = FormatRosterEntry(entry);
	return ReplaceFileContents(EntryPath(folder, entry.team).c_str(), text.data(), text.size());
}

void RemoveRosterEntry(int32 team)
{
	std::string folder;
	if (roster_folder(&folder) != B_OK)
		return;
	unlink(EntryPath(folder, team).c_str());
}

status_t ReadRosterEntry(int32 team, RosterEntry* entry)
{
	std::string folder;
	if (team <= 0 || roster_folder(&folder) != B_OK)
		return B_BAD_TEAM_ID;
	const std::string path = EntryPath(folder, team);
	RosterEntry parsed;
	if (!ParseRosterEntry(ReadSmallFile(path, kMaxEntrySize), &parsed) || parsed.team != team)
		return B_BAD_TEAM_ID;
	if (process_start_time(team) != parsed.startTime) {
		// The application is gone; its process id may be someone else's now.
		unlink(path.c_str());
		unlink(roster_socket_path(folder, team).c_str());
		return B_BAD_TEAM_ID;
	}
	*entry = parsed;
	return B_OK;
}

std::vector<RosterEntry> RunningRosterEntries()
{
	std::vector<RosterEntry> entries;
	std::string folder;
	if (roster_folder(&folder) != B_OK)
		return entries;
	DIR* dir = opendir(folder.c_str());
	if (dir == nullptr)
		return entries;
	std::vector<int32> teams;
	while (dirent* item = readdir(dir)) {
		const std::string name = item->d_name;
		int64 team = 0;
		if (name.size() > 4 && name.compare(name.size() - 4, 4, ".app") == 0
			&& ParseInteger(std::string_view(name).substr(0, name.size() - 4), 1, INT32_MAX, &team))
			teams.push_back(int32(team));
	}
	closedir(dir);
	for (int32 team : teams) {
		RosterEntry entry;
		if (ReadRosterEntry(team, &entry) == B_OK)
			entries.push_back(entry);
	}
	return entries;
}

void RecordKnownApp(const std::string& signature, const std::string& executable)
{
	const std::string folder = KnownAppsFolder(true);
	if (folder.empty() || signature.empty() || executable.empty())
		return;
	const std::string path = folder + "/" + EscapedSignature(signature);
	if (ReadSmallFile(path, B_PATH_NAME_LENGTH) == executable)
		return; // known already: nothing is written
	ReplaceFileContents(path.c_str(), executable.data(), executable.size());
}

std::string KnownAppExecutable(const std::string& signature)
{
	const std::string folder = KnownAppsFolder(false);
	if (folder.empty())
		return std::string();
	std::string path = ReadSmallFile(folder + "/" + EscapedSignature(signature), B_PATH_NAME_LENGTH);
	if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
		return std::string();
	return path;
}
