// STAND-IN for the Textport link; see TextportStandIns.h.

#include "app/TextportStandIns.h"

#include <new>

#include "app/LexiquetteApp.h"
#include "app/MessageCodes.h"
#include "checking/CheckRun.h"
#include "kit/app/Message.h"

TextportSession::TextportSession(BMessage* request)
{
	if (request == nullptr) {
		status = B_BAD_VALUE;
		return;
	}
	replyTo = request->ReturnAddress();
	request->FindInt32("Index", &requestIndex);

	type_code type;
	int32 count = 0;
	status_t result = request->GetInfo("Target", &type, &count);
	if (result != B_OK) {
		status = result;
		return;
	}
	if (type != B_MESSENGER_TYPE || count < 1) {
		status = B_BAD_TYPE;
		return;
	}
	targets = new (std::nothrow) BMessenger*[count]();
	if (targets == nullptr) {
		status = -1;
		return;
	}
	targetCount = count;
	for (int32 i = 0; i < count; i++) {
		targets[i] = new (std::nothrow) BMessenger();
		if (targets[i] == nullptr) {
			status = -1;
			return;
		}
		result = request->FindMessenger("Target", i, targets[i]);
		if (result != B_OK) {
			status = result;
			return;
		}
	}

	checkRun.source = SOURCE_TEXTPORT;
	if (LexiquetteApp* app = GetLexiquetteApp())
		app->SetRunState(1);
}

TextportSession::~TextportSession()
{
	if (status == B_OK && replyTo.IsValid())
		replyTo.SendMessage(MSG_TEXTPORT_ENDED);
	for (int32 i = 0; i < targetCount; i++)
		delete targets[i];
	delete[] targets;
	delete currentTarget;
}

int16 TextportSession::GetBlock(int16 block)
{
	if (block >= targetCount)
		checkRun.documentFinished = 1;
	return -1;
}

void RegisterTextportServer()
{
}
