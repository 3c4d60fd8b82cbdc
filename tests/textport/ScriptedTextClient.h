#pragma once

// A Textport client inside the test process: a looper whose handlers are
// texts that answer the scripting requests a text view answers ("Size",
// "Text", "BackgroundHilite"), and write down every request they get.
// 'TPtp' to the looper itself is written down too, and signalled.

#include <mutex>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "kit/app/Handler.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/support/Errors.h"
#include "textport/TextportProtocol.h"

class ScriptedTextClient;

class ScriptedText : public BHandler {
public:
	ScriptedText(ScriptedTextClient* client, const std::string& text) : BHandler("text"), text(text), fClient(client) {}
	void MessageReceived(BMessage* message) override;

	std::string text;

private:
	void Answer(BMessage* message, const char* property, int32 kind, int32 index, int32 range);

	ScriptedTextClient* fClient;
};

class ScriptedTextClient : public BLooper {
public:
	enum Behaviour { ANSWER, REFUSE_HIGHLIGHTS, NEVER_ANSWER };

	explicit ScriptedTextClient(Behaviour behaviour = ANSWER) : BLooper("scripted client"), behaviour(behaviour)
	{
		if (pipe(fEnded) != 0)
			fEnded[0] = fEnded[1] = -1;
	}
	~ScriptedTextClient() override
	{
		close(fEnded[0]);
		close(fEnded[1]);
	}

	// Adds a text; the looper must be locked (or not yet running).
	ScriptedText* AddText(const std::string& text)
	{
		auto* handler = new ScriptedText(this, text);
		AddHandler(handler);
		fTexts.push_back(handler);
		return handler;
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == MSG_TEXTPORT_ENDED) {
			Record("TPtp");
			const char byte = 1;
			(void)!write(fEnded[1], &byte, 1);
			return;
		}
		BLooper::MessageReceived(message);
	}

	// Waits at most 10 s for 'TPtp'.
	bool WaitForEnd()
	{
		pollfd wait = {fEnded[0], POLLIN, 0};
		return poll(&wait, 1, 10000) == 1;
	}

	void Record(const std::string& line)
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fLog.push_back(line);
	}
	std::vector<std::string> Log()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		return fLog;
	}
	std::string Text(size_t index)
	{
		std::lock_guard<std::mutex> guard(fMutex);
		return fTexts[index]->text;
	}

	Behaviour behaviour;
	std::vector<std::unique_ptr<BMessage>> kept; // never answered
	std::mutex fMutex;

private:
	std::vector<ScriptedText*> fTexts;
	std::vector<std::string> fLog;
	int fEnded[2];
};

inline void ScriptedText::MessageReceived(BMessage* message)
{
	if (message->what != B_GET_PROPERTY && message->what != B_SET_PROPERTY) {
		BHandler::MessageReceived(message);
		return;
	}
	int32 index = 0;
	BMessage specifier;
	int32 kind = 0;
	const char* property = nullptr;
	if (message->GetCurrentSpecifier(&index, &specifier, &kind, &property) != B_OK) {
		message->SendReply(B_MESSAGE_NOT_UNDERSTOOD);
		return;
	}
	int32 at = 0;
	int32 range = 0;
	specifier.FindInt32("index", &at);
	specifier.FindInt32("range", &range);
	const std::string name = property != nullptr ? property : "";
	if (fClient->behaviour == ScriptedTextClient::NEVER_ANSWER) {
		fClient->Record(name);
		fClient->kept.emplace_back(Looper()->DetachCurrentMessage());
		return;
	}
	Answer(message, name.c_str(), kind, at, range);
}

inline void ScriptedText::Answer(BMessage* message, const char* property, int32 kind, int32 index, int32 range)
{
	const std::string name = property;
	const bool get = message->what == B_GET_PROPERTY;
	std::string line = std::string(get ? "get " : "set ") + name;
	if (kind == B_REVERSE_RANGE_SPECIFIER || kind == B_RANGE_SPECIFIER) {
		line += ' ';
		line += std::to_string(index);
		line += ' ';
		line += std::to_string(range);
	}
	BMessage reply(B_REPLY);
	int32 error = B_OK;
	std::unique_lock<std::mutex> guard(fClient->fMutex);
	const int32 size = int32(text.size());
	// Reverse ranges start `index` bytes before the end.
	const int32 start = kind == B_REVERSE_RANGE_SPECIFIER ? size - index : index;
	if (get && name == "Size") {
		reply.AddInt32("result", size);
	} else if (get && name == "Text") {
		if (start < 0 || range < 0 || start + range > size)
			error = B_BAD_INDEX;
		else
			reply.AddString("result", text.substr(size_t(start), size_t(range)));
	} else if (!get && name == "Text") {
		const char* data = nullptr;
		if (message->FindString("data", &data) == B_OK) {
			line += " \"";
			line += data;
			line += "\"";
			if (start < 0 || start > size)
				error = B_BAD_INDEX;
			else
				text.insert(size_t(start), data);
		} else if (start < 0 || range < 0 || start + range > size) {
			error = B_BAD_INDEX;
		} else {
			text.erase(size_t(start), size_t(range));
		}
	} else if (!get && name == "BackgroundHilite") {
		bool on = false;
		message->FindBool("data", &on);
		line += on ? " on" : " off";
		if (fClient->behaviour == ScriptedTextClient::REFUSE_HIGHLIGHTS)
			error = B_ERROR;
	} else {
		error = B_BAD_SCRIPT_SYNTAX;
	}
	guard.unlock();
	fClient->Record(line);
	reply.AddInt32("error", error);
	message->SendReply(&reply);
}
