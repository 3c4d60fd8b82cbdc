#pragma once

// Choosing a dictionary: the Dictionaries menu of the spelling dialog, the
// file panel's filter, and the modal question the dictionary store puts
// when it finds none to open.
//
// Threads: the menu, its handler and its filter live on the dialog window's
// thread and run with its lock held; switching takes DictStoreLock after
// the window's lock (the one order of the two).

#include <string>

#include "kit/app/AppDefs.h"
#include "kit/app/Handler.h"
#include "kit/app/MessageFilter.h"
#include "kit/desktop/FilePanel.h"
#include "kit/interface/Menu.h"

class BLooper;
class DictMenu;
class DictFilter;

enum {
	MSG_OPEN_DICTIONARY_PANEL = FourCC("ADct"), // "Open Dictionary..."
	MSG_OPEN_DICTIONARY = FourCC("ODct"),       // a dictionary item: "path"
	MSG_DICTIONARY_DROPPED = FourCC("AWDc"),    // handled as a dropped file
};

// Lists folders (so that the user can move through them) and dictionary
// files, known by their type or their header (IsDictionaryFile), not by
// their names.
class DictFilter : public BRefFilter {
public:
	~DictFilter() override;
	bool Filter(const entry_ref* ref, BNode* node, struct stat* stat, const char* mimeType) override;
};

extern const char* const kDictionaryPrompt; // "Please locate and open a dictionary"

// The path of the dictionary file the user chose in a modal prompt panel,
// or empty when the user cancelled. Blocks the calling thread.
std::string AskForDictionaryWithPanel();

// Handles the menu's items, the "Open Dictionary" panel's answer and
// dictionary files dropped on (or sent to) the dialog.
class DictMenuHandler : public BHandler {
public:
	explicit DictMenuHandler(DictMenu* menu);
	~DictMenuHandler() override;
	void MessageReceived(BMessage* message) override;
	// Opens `path` and marks the item of the dictionary that is open.
	void OpenDictionary(const char* path);
	BFilePanel* Panel() const { return fPanel; }

private:
	DictMenu* fMenu;
	BFilePanel* fPanel = nullptr;
	DictFilter* fFilter;
};

// Sends file references whose first file is a dictionary to the handler.
class DictMenuFilter : public BMessageFilter {
public:
	explicit DictMenuFilter(DictMenuHandler* handler);
	filter_result Filter(BMessage* message, BHandler** target) override;

private:
	DictMenuHandler* fHandler;
};

// The Dictionaries menu: "Open Dictionary...", a separator, then one item
// per dictionary file (both folders, see DictFolders.h), the open one
// marked. Made with the spelling dialog, on its looper.
class DictMenu : public BMenu {
public:
	explicit DictMenu(BLooper* looper);
	~DictMenu() override;
	void AddDictionaryItems();
	// Adds an item for `path` unless one carries it already.
	void AddDictionaryItem(const char* path);
	// Marks the item whose path is `path`, unmarks the others.
	void MarkDictionary(const char* path);

private:
	BLooper* fLooper;
	DictMenuHandler* fHandler;
	DictMenuFilter* fFilter;
};
