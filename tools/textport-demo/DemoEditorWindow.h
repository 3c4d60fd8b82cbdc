#pragma once

// The Textport demo editor: a small mail-like editor window built on the
// kit, and a Textport client. Its Edit menu holds the menu string of every
// Textport server the query finds; choosing one launches that server when it
// does not run, and sends it 'Btch' with both text views as targets. The
// server then reads the texts, highlights each questioned word in them and
// writes its replacements in place, all by scripting the views.
//
// With a log every scripting request the views get is written to it, one
// line each, with the place of the Edit menu in the window ("edit-menu X Y")
// once it is shown, and the texts when a session ends; in the scripted mode
// the program then quits. That is how tests drive a second process.
//
// Views by name: "SubjectText" (one line), "BodyText" (in "BodyScroll"),
// "EditorStatus".

#include <cstdio>
#include <string>
#include <vector>

#include "kit/interface/Window.h"
#include "textport/TextportServer.h"

class BMenuBar;
class BStringView;
class BTextView;

class DemoEditorWindow : public BWindow {
public:
	enum : uint32 {
		kMsgCheckWithServer = FourCC("dChk"), // "server" int32: index into the servers found
	};

	enum : uint32 {
		kMsgReportMenu = FourCC("dMnu"),
	};

	// `log` null: an ordinary editor. `quitWhenEnded`: the program quits
	// once a session has ended.
	DemoEditorWindow(const std::string& subject, const std::string& body, FILE* log, bool quitWhenEnded);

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
	BMenuBar* fBar = nullptr;
	bool fQuitWhenEnded = false;
	std::vector<TextportServerInfo> fServers;
	FILE* fScriptLog;
};
