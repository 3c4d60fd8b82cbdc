#include "app/PromptPanel.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/interface/Font.h"
#include "kit/interface/StringView.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/support/Autolock.h"

namespace {

constexpr float kPromptHeight = 25;

// The modal panels' loopers that wait for an answer, for CancelModalFilePanels.
// sWaitingLock is taken last: nothing else is locked while it is held.
std::mutex sWaitingLock;
bool sCancelAll = false;
std::vector<std::pair<const BLooper*, BMessenger>> sWaiting;

void MoveDown(BWindow* window, const char* name, bool shorter)
{
	BView* view = window->FindView(name);
	if (view == nullptr)
		return; // a panel without this view keeps its prompt line all the same
	view->MoveBy(0, kPromptHeight);
	if (shorter)
		view->ResizeBy(0, -kPromptHeight);
}

} // namespace

OpenPanelFactory::~OpenPanelFactory() = default;

PromptPanelFactory::PromptPanelFactory(const char* prompt) : fPrompt(prompt != nullptr ? prompt : "") {}

BFilePanel* PromptPanelFactory::CreatePanel(BMessenger target, BRefFilter* filter, const entry_ref* directory,
	uint32 nodeFlavors, bool modal)
{
	BFilePanel* panel = new BFilePanel(B_OPEN_PANEL, &target, directory, nodeFlavors, false, nullptr, filter, modal,
		true);
	BWindow* window = panel->Window();
	BAutolock lock(window);
	BView* background = window->ChildAt(0);
	if (background == nullptr)
		return panel;
	window->ResizeBy(0, kPromptHeight);
	MoveDown(window, "DirMenuField", false);
	MoveDown(window, "TitleView", false);
	MoveDown(window, "VScrollBar", true);
	MoveDown(window, "PoseView", true);
	BRect bounds = background->Bounds();
	BStringView* prompt = new BStringView(BRect(bounds.left + 10, bounds.top + 23, bounds.right - 10, bounds.top + 38),
		"PromptString", fPrompt.c_str(), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	prompt->SetFont(be_bold_font);
	background->AddChild(prompt);
	return panel;
}

ModalFileLooper::ModalFileLooper(bool* chosen, BEntry* entry, BRefFilter* filter, const entry_ref* directory,
	uint32 nodeFlavors, OpenPanelFactory* factory, sem_id done)
	: BLooper(nullptr, B_NORMAL_PRIORITY, 100), fChosen(chosen), fEntry(entry), fDone(done)
{
	*fChosen = false;
	BMessenger self(this);
	if (factory != nullptr)
		fPanel = factory->CreatePanel(self, filter, directory, nodeFlavors, true);
	else
		fPanel = new BFilePanel(B_OPEN_PANEL, &self, directory, nodeFlavors, false, nullptr, filter, true, true);
	fPanel->Show();
}

ModalFileLooper::~ModalFileLooper()
{
	{
		std::lock_guard<std::mutex> lock(sWaitingLock);
		std::erase_if(sWaiting, [this](const auto& waiting) { return waiting.first == this; });
	}
	delete fPanel;
	release_sem(fDone);
}

void ModalFileLooper::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_REFS_RECEIVED: {
			if (fGotFile)
				return;
			entry_ref ref;
			if (message->FindRef("refs", &ref) == B_OK && fEntry->SetTo(&ref, true) == B_OK) {
				*fChosen = true;
				fGotFile = true;
			} else {
				*fChosen = false;
			}
			PostMessage(B_QUIT_REQUESTED);
			break;
		}
		case B_CANCEL:
			if (!fGotFile) {
				*fChosen = false;
				PostMessage(B_QUIT_REQUESTED);
			}
			break;
		default:
			break;
	}
}

void runModalFilePanel(bool* chosen, BEntry* entry, BRefFilter* filter, const entry_ref* directory,
	uint32 nodeFlavors, OpenPanelFactory* factory)
{
	// The looper's destructor is the last thing its thread does with the
	// caller's bool and entry: the wait ends there.
	{
		std::lock_guard<std::mutex> lock(sWaitingLock);
		if (sCancelAll) {
			*chosen = false;
			return;
		}
	}
	sem_id done = create_sem(0, "modal file panel");
	ModalFileLooper* looper = new ModalFileLooper(chosen, entry, filter, directory, nodeFlavors, factory, done);
	bool cancelled = false;
	{
		std::lock_guard<std::mutex> lock(sWaitingLock);
		cancelled = sCancelAll;
		sWaiting.emplace_back(looper, BMessenger(looper));
	}
	if (looper->Run() < 0) {
		*chosen = false;
		looper->Quit();
	} else if (cancelled) {
		BMessenger(looper).SendMessage(B_CANCEL);
	}
	acquire_sem(done);
	delete_sem(done);
}

void CancelModalFilePanels()
{
	std::vector<BMessenger> waiting;
	{
		std::lock_guard<std::mutex> lock(sWaitingLock);
		sCancelAll = true;
		for (const auto& each : sWaiting)
			waiting.push_back(each.second);
	}
	for (const BMessenger& looper : waiting)
		looper.SendMessage(B_CANCEL);
}

void ResumeModalFilePanels()
{
	std::lock_guard<std::mutex> lock(sWaitingLock);
	sCancelAll = false;
}
