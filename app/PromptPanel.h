#pragma once

// Open panels that say why they ask (a bold prompt line above the file
// list), and a way to ask modally: runModalFilePanel blocks its caller, on
// any thread, until the user has chosen a file or cancelled. The panel and
// the looper that receives its answer run on their own threads, so the
// caller may be a looper that is not running yet (the application while it
// starts up).

#include <string>

#include "kit/app/Looper.h"
#include "kit/app/Messenger.h"
#include "kit/desktop/FilePanel.h"
#include "kit/kernel/OS.h"
#include "kit/storage/Entry.h"

class OpenPanelFactory {
public:
	virtual ~OpenPanelFactory();
	// A new open panel owned by the caller: sending to `target`, starting in
	// `directory` (null: the default folder), listing `nodeFlavors`, one
	// entry at a time, the default message, filtered by `filter` (may be
	// null), modal as asked, hidden when done.
	virtual BFilePanel* CreatePanel(BMessenger target, BRefFilter* filter, const entry_ref* directory,
		uint32 nodeFlavors, bool modal) = 0;
};

class PromptPanelFactory : public OpenPanelFactory {
public:
	explicit PromptPanelFactory(const char* prompt);
	BFilePanel* CreatePanel(BMessenger target, BRefFilter* filter, const entry_ref* directory, uint32 nodeFlavors,
		bool modal) override;

private:
	std::string fPrompt;
};

// Lives from its creation to the first answer of its panel; deletes itself
// (and the panel) when it quits. A cancel notice after a chosen file (the
// closing panel sends one) is no second answer.
class ModalFileLooper : public BLooper {
public:
	ModalFileLooper(bool* chosen, BEntry* entry, BRefFilter* filter, const entry_ref* directory, uint32 nodeFlavors,
		OpenPanelFactory* factory, sem_id done);
	~ModalFileLooper() override;
	void MessageReceived(BMessage* message) override;

private:
	bool* fChosen;
	BEntry* fEntry;
	BFilePanel* fPanel = nullptr;
	bool fGotFile = false;
	sem_id fDone;
};

// Shows the panel and waits for the answer: *chosen true and *entry the
// chosen file (links followed), or *chosen false and *entry untouched.
void runModalFilePanel(bool* chosen, BEntry* entry, BRefFilter* filter, const entry_ref* directory,
	uint32 nodeFlavors, OpenPanelFactory* factory);

// For the program being ended: every modal panel waiting now is cancelled,
// and every later one is answered with a cancel at once. Any thread may call
// it; ResumeModalFilePanels lets panels wait again (for tests).
void CancelModalFilePanels();
void ResumeModalFilePanels();
