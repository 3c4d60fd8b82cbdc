#pragma once

// The Textport demo editor: a small mail-like editor window built on the
// kit, and a Textport client. Its Edit menu holds the menu string of every
// Textport server the query finds; choosing one launches that server when it
// does not run, and sends it 'Btch' with both text views as targets. The
// server then reads the texts, highlights each questioned word in them and
// writes its replacements in place, all by scripting the views.
//
// With a script log (scripted mode) every scripting request the views get
// is written to it, one line each, and when the session ends the texts are
// written too and the program quits: that is how tests drive a second
// process.
//
// Views by name: "SubjectText" (one line), "BodyText" (in "BodyScroll"),
// "EditorStatus".

#include <cstdio>
#include <string>
#include <vector>

#include "kit/interface/Window.h"
#include "textport/TextportServer.h"

class BStringView;
class BTextView;

class DemoEditorWindow : public BWindow {
public:
	enum : uint32 {
		kMsgCheckWithServer = FourCC("dChk"), // "server" int32: index into the servers found
	};

	// `scriptLog` null: an ordinary editor.
	DemoEditorWindow(const std::string& subject, const std::string& body, FILE* scriptLog);

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	const std::vector<TextportServerInfo>& Servers() const { return fServers; }
	void Log(const std::string& line);

private:
	void CheckWithServer(int32 index);
	void SessionEnded();
	void SetStatus(const std::string& text);

	BTextView* fSubject = nullptr;
	BTextView* fBody = nullptr;
	BStringView* fStatus = nullptr;
	std::vector<TextportServerInfo> fServers;
	FILE* fScriptLog;
};
