#include "app/InstanceHandover.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/CommandLine.h"
#include "kit/app/Application.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/app/Roster.h"
#include "kit/app/RosterFolder.h"
#include "kit/storage/EntryRef.h"

namespace {

// The application object of a launch that only passes its request on.
constexpr const char* kHandoverSignature = "application/x-vnd.Pellory-LXQE-launch";
// How long the running one may take to answer.
constexpr bigtime_t kAnswerBound = 10000000;

// True when the target's application thread answered `message` with
// `answer` (B_NO_REPLY: it handled the message and answered nothing).
bool Send(const BMessenger& target, BMessage* message, uint32 answer)
{
	BMessage reply;
	return target.SendMessage(message, &reply, kAnswerBound, kAnswerBound) == B_OK && reply.what == answer;
}

// The value of `name` in a process's environment as it started ("" when
// it has none).
std::string StartingEnvironment(int32 team, const char* name)
{
	std::ifstream in("/proc/" + std::to_string(team) + "/environ", std::ios::binary);
	const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	const std::string prefix = std::string(name) + "=";
	size_t start = 0;
	while (start < all.size()) {
		size_t end = all.find('\0', start);
		if (end == std::string::npos)
			end = all.size();
		if (all.compare(start, prefix.size(), prefix) == 0)
			return all.substr(start + prefix.size(), end - start - prefix.size());
		start = end + 1;
	}
	return std::string();
}

std::string OwnEnvironment(const char* name)
{
	const char* value = getenv(name);
	return value != nullptr ? value : "";
}

// Whether the running application `team` draws where this launch would:
// one program for each display (a test's X server, or the offscreen
// display, is a world of its own).
bool OnThisDisplay(int32 team)
{
	for (const char* name : {"DISPLAY", "KIT_DISPLAY"}) {
		if (StartingEnvironment(team, name) != OwnEnvironment(name))
			return false;
	}
	return true;
}

// The running application of `signature` on this display; -1 when none.
int32 RunningOnThisDisplay(const char* signature)
{
	for (const RosterEntry& entry : RunningRosterEntries()) {
		if (strcasecmp(entry.signature.c_str(), signature) == 0 && OnThisDisplay(entry.team))
			return entry.team;
	}
	return -1;
}

} // namespace

LaunchLock::LaunchLock()
{
	std::string folder;
	if (roster_folder(&folder) != B_OK)
		return;
	fFd = open((folder + "/lexiquette-launch.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
	while (fFd >= 0 && flock(fFd, LOCK_EX) != 0) {
		if (errno != EINTR) {
			close(fFd);
			fFd = -1;
		}
	}
}

void LaunchLock::Release()
{
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
}

handover_result HandToRunningInstance(const char* signature, const LaunchRequest& request)
{
	const int32 team = RunningOnThisDisplay(signature);
	if (team < 0)
		return HANDOVER_NONE_RUNNING;

	status_t status;
	BApplication launcher(kHandoverSignature, &status);
	if (status != B_OK)
		return HANDOVER_FAILED;
	BMessenger target(signature, team, &status);
	if (status != B_OK)
		return HANDOVER_NONE_RUNNING; // it ended meanwhile
	bool taken = true;
	if (request.checkClipboard) {
		BMessage message(MSG_CHECK_CLIPBOARD_REQUEST);
		taken = Send(target, &message, MSG_REQUEST_TAKEN);
	}
	if (taken && !request.files.empty()) {
		BMessage refs(B_REFS_RECEIVED);
		for (const std::string& file : request.files) {
			entry_ref ref;
			if (get_ref_for_path(file.c_str(), &ref) == B_OK)
				refs.AddRef("refs", &ref);
		}
		taken = Send(target, &refs, B_NO_REPLY);
	}
	if (taken) {
		BMessage show(MSG_SHOW_REQUEST);
		taken = Send(target, &show, MSG_REQUEST_TAKEN);
	}
	return taken ? HANDOVER_DONE : HANDOVER_FAILED;
}
