#include "tools/textport-demo/DemoEditorWindow.h"

#include "kit/app/Application.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/app/MessageFilter.h"
#include "kit/app/Messenger.h"
#include "kit/app/Roster.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/ScrollView.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextView.h"
#include "kit/storage/EntryRef.h"
#include "textport/TextportProtocol.h"

namespace {

constexpr float kBarHeight = 20;

// Writes each scripting request a text view gets to the window's log, then
// lets the view answer it.
filter_result LogRequest(BMessage* message, BHandler** target, BMessageFilter* filter)
{
	if (message->what != B_GET_PROPERTY && message->what != B_SET_PROPERTY)
		return B_DISPATCH_MESSAGE;
	auto* window = dynamic_cast<DemoEditorWindow*>(filter->Looper());
	if (window == nullptr || *target == nullptr)
		return B_DISPATCH_MESSAGE;
	std::string line = std::string((*target)->Name()) + (message->what == B_GET_PROPERTY ? " get" : " set");
	int32 index = 0;
	BMessage specifier;
	int32 kind = 0;
	const char* property = nullptr;
	if (message->GetCurrentSpecifier(&index, &specifier, &kind, &property) == B_OK) {
		line += std::string(" ") + (property != nullptr ? property : "?");
		int32 at = 0;
		int32 range = 0;
		if (specifier.FindInt32("index", &at) == B_OK)
			line += " " + std::to_string(at);
		if (specifier.FindInt32("range", &range) == B_OK)
			line += " " + std::to_string(range);
	}
	const char* text = nullptr;
	bool on = false;
	if (message->FindString("data", &text) == B_OK)
		line += std::string(" \"") + text + "\"";
	else if (message->FindBool("data", &on) == B_OK)
		line += on ? " on" : " off";
	window->Log(line);
	return B_DISPATCH_MESSAGE;
}

} // namespace

DemoEditorWindow::DemoEditorWindow(const std::string& subject, const std::string& body, FILE* log,
	bool quitWhenEnded)
	: BWindow(BRect(100, 100, 539, 419), "Textport Demo", B_TITLED_WINDOW, 0), fQuitWhenEnded(quitWhenEnded),
	  fScriptLog(log)
{
	const BRect bounds = Bounds();
	BMenuBar* bar = fBar = new BMenuBar(BRect(0, 0, bounds.Width(), kBarHeight - 1), "MenuBar",
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, false);
	BMenu* file = new BMenu("File");
	file->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q'));
	bar->AddItem(file);
	BMenu* edit = new BMenu("Edit");
	fServers = FindTextportServers();
	for (size_t i = 0; i < fServers.size(); i++) {
		BMessage* check = new BMessage(kMsgCheckWithServer);
		check->AddInt32("server", int32(i));
		edit->AddItem(new BMenuItem(fServers[i].menuString.c_str(), check));
	}
	if (fServers.empty()) {
		BMenuItem* none = new BMenuItem("No Spelling Checker Found", nullptr);
		none->SetEnabled(false);
		edit->AddItem(none);
	}
	bar->AddItem(edit);
	AddChild(bar);

	BView* background = new BView(BRect(0, kBarHeight, bounds.right, bounds.bottom), "EditorBackground",
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	background->SetViewColor(220, 220, 220);
	AddChild(background);
	background->AddChild(new BStringView(BRect(10, 10, 70, 26), "SubjectLabel", "Subject:"));
	BRect subjectFrame(74, 8, 428, 28);
	fSubject = new BTextView(subjectFrame, "SubjectText", subjectFrame.OffsetToCopy(0, 0).InsetByCopy(3, 2),
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	fSubject->SetWordWrap(false);
	fSubject->SetText(subject.c_str());
	background->AddChild(fSubject);

	BRect bodyFrame(10, 38, 412, 268);
	fBody = new BTextView(bodyFrame, "BodyText", bodyFrame.OffsetToCopy(0, 0).InsetByCopy(4, 4), B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_NAVIGABLE);
	fBody->SetText(body.c_str());
	background->AddChild(new BScrollView("BodyScroll", fBody, B_FOLLOW_ALL_SIDES, 0, false, true, B_PLAIN_BORDER));

	fStatus = new BStringView(BRect(10, 278, 428, 294), "EditorStatus",
		fServers.empty() ? "No Textport server was found." : "Choose Edit > Check Spelling.",
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
	background->AddChild(fStatus);

	if (fScriptLog != nullptr) {
		for (BTextView* view : {fSubject, fBody})
			view->AddFilter(new BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, LogRequest));
		for (const TextportServerInfo& server : fServers)
			Log("menu " + server.menuString);
		PostMessage(kMsgReportMenu);
	}
}

void DemoEditorWindow::Log(const std::string& line)
{
	if (fScriptLog == nullptr)
		return;
	fprintf(fScriptLog, "%s\n", line.c_str());
	fflush(fScriptLog);
}

void DemoEditorWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgCheckWithServer: {
			int32 index = -1;
			message->FindInt32("server", &index);
			CheckWithServer(index);
			break;
		}
		case MSG_TEXTPORT_ENDED:
			SessionEnded();
			break;
		case kMsgReportMenu: {
			// The middle of the Edit menu's title, in window coordinates.
			BMenuItem* item = fBar->ItemAt(1);
			if (item != nullptr) {
				const BRect frame = item->Frame();
				Log("edit-menu " + std::to_string(int(frame.left + frame.Width() / 2)) + " "
					+ std::to_string(int(frame.top + frame.Height() / 2)));
			}
			break;
		}
		default:
			BWindow::MessageReceived(message);
	}
}

void DemoEditorWindow::CheckWithServer(int32 index)
{
	if (index < 0 || size_t(index) >= fServers.size())
		return;
	entry_ref ref;
	team_id team = -1;
	if (get_ref_for_path(fServers[size_t(index)].path.c_str(), &ref) != B_OK) {
		SetStatus("The spelling checker's file is missing.");
		return;
	}
	// Scripted, only a running server is used: the file the query found may
	// be a test program that must not be started again.
	app_info running;
	status_t launched = B_ERROR;
	if (fQuitWhenEnded)
		launched = be_roster->GetAppInfo(&ref, &running) == B_OK ? B_ALREADY_RUNNING : B_LAUNCH_FAILED;
	else
		launched = be_roster->Launch(&ref, 0, nullptr, &team);
	if (launched == B_ALREADY_RUNNING && fQuitWhenEnded)
		team = running.team;
	if (launched != B_OK && launched != B_ALREADY_RUNNING) {
		SetStatus("The spelling checker cannot be started.");
		Log("server not running");
		if (fQuitWhenEnded)
			be_app->PostMessage(B_QUIT_REQUESTED);
		return;
	}
	BMessenger server(nullptr, team);
	BMessage batch(MSG_TEXTPORT_BATCH);
	batch.AddInt32("Index", 0);
	// The body first, then the subject: block 1 and block 2 of the check.
	batch.AddMessenger("Target", BMessenger(fBody));
	batch.AddMessenger("Target", BMessenger(fSubject));
	if (server.SendMessage(&batch, BMessenger(this)) != B_OK) {
		SetStatus("The spelling checker does not answer.");
		return;
	}
	Log("sent Btch");
	SetStatus("Checking...");
}

void DemoEditorWindow::SessionEnded()
{
	fBody->SetHighlight(0, 0);
	fSubject->SetHighlight(0, 0);
	SetStatus("The check has ended.");
	if (fScriptLog == nullptr)
		return;
	Log("ended");
	Log(std::string("subject ") + fSubject->Text());
	Log(std::string("body ") + fBody->Text());
	if (fQuitWhenEnded)
		be_app->PostMessage(B_QUIT_REQUESTED);
}

void DemoEditorWindow::SetStatus(const std::string& text)
{
	fStatus->SetText(text.c_str());
}

bool DemoEditorWindow::QuitRequested()
{
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}
