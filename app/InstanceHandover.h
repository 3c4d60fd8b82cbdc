#pragma once

// One Lexiquette runs for each user and display: a launch that finds one
// running on its display hands its request (check the clipboard, check
// files) to it through the roster and ends; the running one answers once
// its application thread has taken the request.

#include "kit/support/SupportDefs.h"

struct LaunchRequest;

// Asks the running application to check the clipboard; it answers with
// MSG_REQUEST_TAKEN.
constexpr uint32 MSG_CHECK_CLIPBOARD_REQUEST = FourCC("LxCb");
// Asks it to bring its dialog to the front (the last message of every
// handover); answered with MSG_REQUEST_TAKEN.
constexpr uint32 MSG_SHOW_REQUEST = FourCC("LxSh");
constexpr uint32 MSG_REQUEST_TAKEN = FourCC("LxOk");

enum handover_result {
	HANDOVER_NONE_RUNNING, // start the program
	HANDOVER_DONE, // the running one took the request
	HANDOVER_FAILED, // one runs but did not answer
};

// Launches take turns, from the look for a running program until the
// program they start is in the roster, so that two at once never both
// start one. Held from construction until Release or destruction; without
// a roster folder it holds nothing.
class LaunchLock {
public:
	LaunchLock();
	~LaunchLock() { Release(); }
	LaunchLock(const LaunchLock&) = delete;
	LaunchLock& operator=(const LaunchLock&) = delete;

	void Release();

private:
	int fFd = -1;
};

// Looks for a running Lexiquette (of `signature`) and hands it `request`.
// Uses an application object of its own while it talks to the other
// process, so it is called before the program's is made.
handover_result HandToRunningInstance(const char* signature, const LaunchRequest& request);
