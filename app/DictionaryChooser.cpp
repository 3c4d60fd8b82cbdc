#include "app/DictionaryChooser.h"

#include <cstring>
#include <sys/stat.h>

#include "app/LexiquetteApp.h"
#include "app/PromptPanel.h"
#include "dictionary/DictFolders.h"
#include "dictionary/DictStore.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/Window.h"
#include "kit/storage/Entry.h"
#include "kit/storage/StorageDefs.h"
#include "kit/support/Autolock.h"

namespace {

const char* LastComponent(const char* path)
{
	const char* slash = strrchr(path, '/');
	return slash != nullptr ? slash + 1 : path;
}

const char* PathOfItem(BMenuItem* item)
{
	const char* path = nullptr;
	if (item == nullptr || item->Message() == nullptr || item->Message()->FindString("path", &path) != B_OK)
		return nullptr;
	return path;
}

std::string OpenDictionaryName()
{
	LexiquetteApp* app = GetLexiquetteApp();
	return app != nullptr ? app->GetDictionaryName() : std::string();
}

} // namespace

const char* const kDictionaryPrompt = "Please locate and open a dictionary";

DictFilter::~DictFilter() = default;

bool DictFilter::Filter(const entry_ref* ref, BNode*, struct stat* stat, const char*)
{
	if (stat != nullptr && S_ISDIR(stat->st_mode))
		return true;
	BEntry entry(ref, true);
	return entry.InitCheck() == B_OK && IsDictionaryFile(entry.PathName());
}

std::string AskForDictionaryWithPanel()
{
	PromptPanelFactory factory(kDictionaryPrompt);
	DictFilter filter;
	bool chosen = false;
	BEntry entry;
	runModalFilePanel(&chosen, &entry, &filter, nullptr, B_FILE_NODE, &factory);
	return chosen ? entry.PathName() : std::string();
}

DictMenuHandler::DictMenuHandler(DictMenu* menu) : BHandler(nullptr), fMenu(menu), fFilter(new DictFilter) {}

DictMenuHandler::~DictMenuHandler()
{
	delete fPanel;
	delete fFilter;
}

void DictMenuHandler::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case MSG_OPEN_DICTIONARY_PANEL:
			if (fPanel == nullptr) {
				PromptPanelFactory factory(kDictionaryPrompt);
				fPanel = factory.CreatePanel(BMessenger(this), fFilter, nullptr, B_FILE_NODE, false);
				BAutolock lock(fPanel->Window());
				fPanel->Window()->SetTitle("Open Dictionary");
			}
			fPanel->Show();
			break;
		case MSG_OPEN_DICTIONARY: {
			const char* path = nullptr;
			if (message->FindString("path", &path) == B_OK)
				OpenDictionary(path);
			break;
		}
		case B_REFS_RECEIVED:
		case MSG_DICTIONARY_DROPPED: {
			entry_ref ref;
			if (message->FindRef("refs", &ref) != B_OK)
				break;
			BEntry entry(&ref, true);
			if (entry.InitCheck() != B_OK || !entry.Exists())
				break;
			std::string path = entry.PathName();
			fMenu->AddDictionaryItem(path.c_str());
			OpenDictionary(path.c_str());
			break;
		}
		default:
			break; // the panel's cancel notice among them
	}
}

void DictMenuHandler::OpenDictionary(const char* path)
{
	{
		BAutolock storeLock(DictStoreLock);
		DictOpen(1, path);
	}
	// The store may have opened another file: the user's copy of a bundled
	// dictionary, or what the search found when this one failed.
	std::string opened = OpenDictionaryName();
	fMenu->AddDictionaryItem(opened.c_str());
	fMenu->MarkDictionary(opened.c_str());
}

DictMenuFilter::DictMenuFilter(DictMenuHandler* handler)
	: BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, B_REFS_RECEIVED), fHandler(handler)
{
}

filter_result DictMenuFilter::Filter(BMessage* message, BHandler** target)
{
	entry_ref ref;
	if (message->FindRef("refs", &ref) == B_OK) {
		BEntry entry(&ref, false);
		if (entry.InitCheck() == B_OK && IsDictionaryFile(entry.PathName()))
			*target = fHandler;
	}
	return B_DISPATCH_MESSAGE;
}

DictMenu::DictMenu(BLooper* looper) : BMenu("Dictionaries", B_ITEMS_IN_COLUMN), fLooper(looper)
{
	fHandler = new DictMenuHandler(this);
	fLooper->AddHandler(fHandler);
	fFilter = new DictMenuFilter(fHandler);
	fLooper->AddCommonFilter(fFilter);
	AddItem(new BMenuItem("Open Dictionary...", new BMessage(MSG_OPEN_DICTIONARY_PANEL)));
	AddSeparatorItem();
	AddDictionaryItems();
	SetTargetForItems(fHandler);
}

DictMenu::~DictMenu()
{
	BAutolock lock(fLooper);
	fLooper->RemoveCommonFilter(fFilter);
	fLooper->RemoveHandler(fHandler);
	delete fFilter;
	delete fHandler;
}

void DictMenu::AddDictionaryItems()
{
	for (const std::string& path : ListDictionaryFiles())
		AddDictionaryItem(path.c_str());
}

void DictMenu::AddDictionaryItem(const char* path)
{
	if (path == nullptr || path[0] == '\0')
		return;
	for (int32 i = 2; i < CountItems(); i++) {
		const char* itemPath = PathOfItem(ItemAt(i));
		if (itemPath != nullptr && strcmp(itemPath, path) == 0)
			return;
	}
	BMessage* message = new BMessage(MSG_OPEN_DICTIONARY);
	message->AddString("path", path);
	BMenuItem* item = new BMenuItem(LastComponent(path), message);
	item->SetMarked(OpenDictionaryName() == path);
	AddItem(item);
	if (fHandler != nullptr)
		item->SetTarget(fHandler);
}

void DictMenu::MarkDictionary(const char* path)
{
	for (int32 i = 2; i < CountItems(); i++) {
		BMenuItem* item = ItemAt(i);
		const char* itemPath = PathOfItem(item);
		item->SetMarked(itemPath != nullptr && strcmp(itemPath, path) == 0);
	}
}
