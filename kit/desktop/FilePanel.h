#pragma once

// BFilePanel: a window in which the user picks a file (or a folder) to open.
//
// The panel lists one folder: its folders first, then its files, each group
// sorted by name as a person reads them (without regard to case, numbers by
// their value); names starting with a dot are hidden, and a filter may hide
// more. A folder menu ("DirMenuField") goes up the path; a double click or
// Enter on a folder enters it; typing the start of a name selects it. Open
// (or a double click on a file) sends the panel's message, by default
// B_REFS_RECEIVED, with the chosen entry as "refs" to the target (by
// default the application). Whenever the panel closes (after Open when it
// hides when done, by Cancel, Escape or its close box) the target gets
// B_CANCEL with "old_what" (int32, the message's code).
//
// The views of the window are named: its first child is the background,
// holding "DirMenuField", "TitleView", "PoseView" (the list of entries),
// "VScrollBar" (the list's scroll bar), "CancelButton" and "DefaultButton"
// (Open). Programs may move and resize them under the window's lock.
//
// Threads: the window runs on its own thread; the panel's calls may be made
// from any thread (they lock the window). The filter is called on the
// window's thread and must outlive the panel (the panel does not own it).

#include <sys/stat.h>

#include "kit/app/Messenger.h"
#include "kit/storage/EntryRef.h"
#include "kit/storage/StorageDefs.h"

class BDirectory;
class BEntry;
class BMessage;
class BNode;
class BWindow;
class FilePanelWindow;

enum file_panel_mode {
	B_OPEN_PANEL,
	B_SAVE_PANEL,
};

class BRefFilter {
public:
	virtual ~BRefFilter();
	// Whether the entry is listed. `stat` describes what the entry names
	// (a link's target; the link itself when it is broken); `mimeType` is
	// the node's file type, "" when it has none.
	virtual bool Filter(const entry_ref* ref, BNode* node, struct stat* stat, const char* mimeType) = 0;
};

class BFilePanel {
public:
	// `target` null: the application. `directory` null: the user's home
	// folder. `nodeFlavors` 0: files. The panel copies the target and owns
	// `message` (null: B_REFS_RECEIVED). Only B_OPEN_PANEL is supported; a
	// single entry is chosen at a time.
	explicit BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr,
		const entry_ref* directory = nullptr, uint32 nodeFlavors = 0, bool allowMultipleSelection = true,
		BMessage* message = nullptr, BRefFilter* filter = nullptr, bool modal = false, bool hideWhenDone = true);
	virtual ~BFilePanel();
	BFilePanel(const BFilePanel&) = delete;
	BFilePanel& operator=(const BFilePanel&) = delete;

	// Show lists the panel's folder afresh.
	void Show();
	void Hide();
	bool IsShowing() const;
	BWindow* Window() const;

	void SetTarget(BMessenger target);
	void SetMessage(BMessage* message);
	void SetRefFilter(BRefFilter* filter);
	BRefFilter* RefFilter() const;
	void SetHideWhenDone(bool hide);
	bool HidesWhenDone() const;
	file_panel_mode PanelMode() const { return fMode; }

	void SetPanelDirectory(const entry_ref* ref);
	void SetPanelDirectory(const BEntry* entry);
	void SetPanelDirectory(const BDirectory* dir);
	void SetPanelDirectory(const char* path);
	void GetPanelDirectory(entry_ref* ref) const;
	// Lists the folder again.
	void Refresh();

private:
	file_panel_mode fMode;
	FilePanelWindow* fWindow;
};
