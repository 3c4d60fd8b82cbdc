#include "app/InstanceHandover.h"

#include <string>

#include "app/CommandLine.h"
#include "kit/app/Application.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/app/Roster.h"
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

} // namespace

handover_result HandToRunningInstance(const char* signature, const LaunchRequest& request)
{
	app_info info;
	if (be_roster->GetAppInfo(signature, &info) != B_OK)
		return HANDOVER_NONE_RUNNING;

	status_t status;
	BApplication launcher(kHandoverSignature, &status);
	if (status != B_OK)
		return HANDOVER_FAILED;
	BMessenger target(signature, info.team, &status);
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
	return taken ? HANDOVER_DONE : HANDOVER_FAILED;
}
