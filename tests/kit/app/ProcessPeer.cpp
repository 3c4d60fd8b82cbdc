// A second process for the messaging tests: an application that answers
// what the tests send it, and says "ready <pid>" on standard output once its
// loop runs.
//   'ECHO', B_GET_PROPERTY  answered with a copy ('ECHR') that adds its
//           "pid"; specifiers and data as they came
//   'SILN'  kept and never answered; says "kept" on standard output
//   'TELL'  answered without a waiting sender: the answer goes to the
//           message's return address
//   'QUIT'  ends the program

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

#include "kit/app/Application.h"
#include "kit/app/Message.h"

class PeerApp : public BApplication {
public:
	PeerApp() : BApplication("application/x-vnd.lxq-test-peer") {}

	void ReadyToRun() override
	{
		printf("ready %d\n", int(getpid()));
		fflush(stdout);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case FourCC("ECHO"):
			case B_GET_PROPERTY:
			case FourCC("TELL"): {
				BMessage answer(*message);
				answer.what = FourCC("ECHR");
				answer.AddInt32("pid", int32(getpid()));
				answer.AddBool("remote", message->IsSourceRemote());
				message->SendReply(&answer);
				break;
			}
			case FourCC("SILN"):
				fKept.emplace_back(DetachCurrentMessage());
				printf("kept\n");
				fflush(stdout);
				break;
			case FourCC("QUIT"):
				Quit();
				break;
			default:
				BApplication::MessageReceived(message);
		}
	}

private:
	std::vector<std::unique_ptr<BMessage>> fKept;
};

int main()
{
	PeerApp app;
	if (app.InitCheck() != B_OK)
		return 1;
	app.Run();
	return 0;
}
