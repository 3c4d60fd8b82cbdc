#pragma once

// STAND-IN for the Textport link (textport/): a session that takes the
// client's targets from the batch request but reads no text from them, and a
// server registration that writes nothing. Replace this pair when the
// Textport link joins the build.

#include "kit/app/Messenger.h"
#include "kit/support/SupportDefs.h"

class BMessage;

// One client's batch request, from the 'Btch' message until the run
// finishes or the client withdraws. Deleting it tells the client ('TPtp').
class TextportSession {
public:
	// On success (status 0) the run's source becomes Textport and the run
	// starts on the next pulse.
	explicit TextportSession(BMessage* request);
	virtual ~TextportSession();

	// Block n is the text of the n-th target: 1 read, -1 none.
	int16 GetBlock(int16 block);

	int32 requestIndex = 0;
	int32 targetCount = 0;
	BMessenger** targets = nullptr;
	int32 status = 0;
	BMessenger* currentTarget = nullptr;
	BMessenger replyTo;
};

// Marks the program's file as a Textport server.
void RegisterTextportServer();
