#include "kit/desktop/FilePanel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/Roster.h"
#include "kit/interface/Button.h"
#include "kit/interface/ListItem.h"
#include "kit/interface/ListView.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/PopUpMenu.h"
#include "kit/interface/Screen.h"
#include "kit/interface/ScrollBar.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"
#include "kit/storage/Directory.h"
#include "kit/storage/Entry.h"
#include "kit/storage/FindDirectory.h"
#include "kit/storage/Node.h"
#include "kit/storage/NodeInfo.h"
#include "kit/storage/Path.h"
#include "kit/support/Autolock.h"

namespace {

enum : uint32 {
	kMsgOpen = FourCC("fpOp"),
	kMsgCancel = FourCC("fpCn"),
	kMsgEntryInvoked = FourCC("fpIv"),
	kMsgEntrySelected = FourCC("fpSl"),
	kMsgGoToFolder = FourCC("fpGo"), // "path" string
};

constexpr bigtime_t kTypeAheadPause = 1000000; // a longer pause starts a new name

// Compares names as a person reads them: letters without regard to case,
// runs of digits by their value; equal names in that sense by their bytes.
int CompareNames(const std::string& a, const std::string& b)
{
	size_t i = 0;
	size_t j = 0;
	while (i < a.size() && j < b.size()) {
		unsigned char ca = uint8(a[i]);
		unsigned char cb = uint8(b[j]);
		if (isdigit(ca) && isdigit(cb)) {
			size_t ei = i;
			size_t ej = j;
			while (ei < a.size() && isdigit(uint8(a[ei])))
				ei++;
			while (ej < b.size() && isdigit(uint8(b[ej])))
				ej++;
			// Leading zeros do not change a number's value.
			size_t si = i;
			size_t sj = j;
			while (si + 1 < ei && a[si] == '0')
				si++;
			while (sj + 1 < ej && b[sj] == '0')
				sj++;
			if (ei - si != ej - sj)
				return ei - si < ej - sj ? -1 : 1;
			int digits = a.compare(si, ei - si, b, sj, ej - sj);
			if (digits != 0)
				return digits;
			i = ei;
			j = ej;
			continue;
		}
		int la = tolower(ca);
		int lb = tolower(cb);
		if (la != lb)
			return la < lb ? -1 : 1;
		i++;
		j++;
	}
	if (i < a.size() || j < b.size())
		return i < a.size() ? 1 : -1;
	return a.compare(b);
}

// One entry of the listed folder.
class EntryItem : public BStringItem {
public:
	EntryItem(const entry_ref& ref, bool isFolder) : BStringItem(ref.name), fRef(ref), fIsFolder(isFolder) {}

	const entry_ref& Ref() const { return fRef; }
	bool IsFolder() const { return fIsFolder; }

	void DrawItem(BView* owner, BRect frame, bool complete) override
	{
		// A small mark, then the name after it: the strip the mark stands
		// on is filled as the item fills the rest of its row.
		constexpr float kMarkWidth = 16; // the name lines up under the "Name" heading
		if (IsSelected() || complete) {
			rgb_color low = owner->LowColor();
			owner->SetLowColor(IsSelected() ? ui_color(B_CONTROL_HIGHLIGHT_COLOR) : owner->ViewColor());
			owner->FillRect(BRect(frame.left, frame.top, frame.left + kMarkWidth, frame.bottom), B_SOLID_LOW);
			owner->SetLowColor(low);
		}
		BRect name = frame;
		name.left += kMarkWidth;
		BStringItem::DrawItem(owner, name, complete);
		// The mark: a folder shape or a page.
		float top = frame.top + 2;
		float bottom = frame.bottom - 2;
		float left = frame.left + 4;
		owner->SetHighColor(fIsFolder ? make_color(214, 170, 60) : make_color(150, 150, 150));
		if (fIsFolder) {
			owner->FillRect(BRect(left, top + 2, left + 10, bottom));
			owner->FillRect(BRect(left, top, left + 4, top + 2));
		} else {
			owner->StrokeRect(BRect(left + 1, top, left + 8, bottom));
		}
	}

private:
	entry_ref fRef;
	bool fIsFolder;
};

} // namespace

// The list of entries: a list view that also selects by typed names and
// closes the panel on Escape.
class PoseView : public BListView {
public:
	explicit PoseView(BRect frame)
		: BListView(frame, "PoseView", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES,
			  B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE)
	{
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (numBytes == 1 && bytes[0] == B_ESCAPE) {
			Window()->PostMessage(kMsgCancel);
			return;
		}
		bool printable = uint8(bytes[0]) >= 0x20 && bytes[0] != B_DELETE;
		bigtime_t now = system_time();
		if (printable && (bytes[0] != B_SPACE || (!fTyped.empty() && now - fLastKey < kTypeAheadPause))) {
			if (now - fLastKey >= kTypeAheadPause)
				fTyped.clear();
			fLastKey = now;
			fTyped.append(bytes, size_t(numBytes));
			SelectTyped();
			return;
		}
		fTyped.clear();
		BListView::KeyDown(bytes, numBytes);
	}

	void ClearTyped() { fTyped.clear(); }

private:
	// Selects the first entry whose name starts with what was typed.
	void SelectTyped()
	{
		for (int32 i = 0; i < CountItems(); i++) {
			auto* item = static_cast<EntryItem*>(ItemAt(i));
			const char* name = item->Text();
			if (strncasecmp(name, fTyped.c_str(), fTyped.size()) == 0) {
				Select(i);
				ScrollToSelection();
				return;
			}
		}
	}

	std::string fTyped;
	bigtime_t fLastKey = 0;
};

// The column title above the list.
class TitleView : public BView {
public:
	explicit TitleView(BRect frame) : BView(frame, "TitleView", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW)
	{
		SetViewColor(232, 232, 232);
	}

	void Draw(BRect) override
	{
		BRect bounds = Bounds();
		SetHighColor(make_color(160, 160, 160));
		StrokeRect(bounds);
		SetHighColor(make_color(0, 0, 0));
		DrawString("Name", BPoint(bounds.left + 20, bounds.bottom - 3));
	}
};

// The panel's window; all of the panel's state lives here, under its lock.
class FilePanelWindow : public BWindow {
public:
	FilePanelWindow(bool modal)
		: BWindow(BRect(0, 0, 459, 319), "Open", modal ? B_MODAL_WINDOW : B_TITLED_WINDOW, 0)
	{
		BRect bounds = Bounds();
		BView* background = new BView(bounds, "Background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		background->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		AddChild(background);

		fFolders = new BPopUpMenu("Folder");
		fFolderField = new BMenuField(BRect(10, 8, 250, 28), "DirMenuField", nullptr, fFolders);
		background->AddChild(fFolderField);

		float listRight = bounds.right - 10 - B_V_SCROLL_BAR_WIDTH - 1;
		background->AddChild(new TitleView(BRect(10, 36, listRight, 51)));
		fPoses = new PoseView(BRect(10, 52, listRight, bounds.bottom - 45));
		fPoses->SetInvocationMessage(new BMessage(kMsgEntryInvoked));
		fPoses->SetSelectionMessage(new BMessage(kMsgEntrySelected));
		background->AddChild(fPoses);
		BScrollBar* bar = new BScrollBar(BRect(listRight + 1, 36, bounds.right - 10, bounds.bottom - 45), "VScrollBar",
			fPoses, 0, 0, B_VERTICAL);
		bar->SetResizingMode(B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM);
		background->AddChild(bar);

		BButton* cancel = new BButton(BRect(bounds.right - 190, bounds.bottom - 35, bounds.right - 105, bounds.bottom - 12),
			"CancelButton", "Cancel", new BMessage(kMsgCancel), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		background->AddChild(cancel);
		fOpen = new BButton(BRect(bounds.right - 95, bounds.bottom - 35, bounds.right - 10, bounds.bottom - 12),
			"DefaultButton", "Open", new BMessage(kMsgOpen), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		background->AddChild(fOpen);
		SetDefaultButton(fOpen);

		BRect screen = BScreen(this).Frame();
		MoveTo(std::floor(screen.Width() / 2 - bounds.Width() / 2), std::floor(screen.Height() / 3 - bounds.Height() / 2));
	}

	~FilePanelWindow() override { ClearItems(); }

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kMsgOpen:
			OpenSelection();
			break;
		case kMsgEntryInvoked:
			OpenSelection();
			break;
		case kMsgEntrySelected:
			UpdateOpenButton();
			break;
		case kMsgCancel:
			ClosePanel();
			break;
		case kMsgGoToFolder: {
			const char* path = nullptr;
			if (message->FindString("path", &path) == B_OK)
				GoTo(path);
			break;
		}
		default:
			BWindow::MessageReceived(message);
			break;
		}
	}

	bool QuitRequested() override
	{
		// The close box closes the panel; the panel's owner deletes it.
		ClosePanel();
		return false;
	}

	// Lists `path` (a folder); an unreadable one leaves the list as it was.
	void GoTo(const std::string& path)
	{
		BEntry entry(path.c_str(), true);
		BPath resolved;
		if (entry.InitCheck() != B_OK || entry.GetPath(&resolved) != B_OK)
			return;
		BDirectory dir(&entry);
		if (dir.InitCheck() != B_OK)
			return;
		fDirectory = resolved.Path();
		List(dir);
		BuildFolderMenu();
	}

	void Refresh() { GoTo(fDirectory); }

	void ShowPanel()
	{
		Refresh();
		if (IsHidden())
			Show();
		fPoses->MakeFocus(true);
	}

	void HidePanel()
	{
		if (!IsHidden())
			Hide();
	}

	const std::string& Directory() const { return fDirectory; }

	BMessenger target;
	std::unique_ptr<BMessage> message;
	BRefFilter* filter = nullptr;
	uint32 nodeFlavors = B_FILE_NODE;
	bool hideWhenDone = true;

private:
	struct Listed {
		entry_ref ref;
		bool isFolder;
	};

	void ClearItems()
	{
		std::vector<BListItem*> items;
		for (int32 i = 0; i < fPoses->CountItems(); i++)
			items.push_back(fPoses->ItemAt(i));
		fPoses->MakeEmpty();
		for (BListItem* item : items)
			delete item;
	}

	void List(BDirectory& dir)
	{
		std::vector<Listed> listed;
		BEntry entry;
		while (dir.GetNextEntry(&entry, false) == B_OK) {
			entry_ref ref;
			if (entry.GetRef(&ref) != B_OK || ref.name == nullptr || ref.name[0] == '.')
				continue;
			// A link counts as what it names; a broken one as a file.
			BEntry target(&ref, true);
			struct stat st;
			if (target.InitCheck() != B_OK || target.GetStat(&st) != B_OK) {
				if (entry.GetStat(&st) != B_OK)
					continue;
			}
			bool isFolder = S_ISDIR(st.st_mode);
			if (filter != nullptr) {
				BNode node(&target);
				char type[B_MIME_TYPE_LENGTH] = "";
				BNodeInfo info(&node);
				if (info.GetType(type) != B_OK)
					type[0] = '\0';
				if (!filter->Filter(&ref, &node, &st, type))
					continue;
			}
			listed.push_back(Listed{ref, isFolder});
		}
		std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
			if (a.isFolder != b.isFolder)
				return a.isFolder;
			return CompareNames(a.ref.name, b.ref.name) < 0;
		});
		ClearItems();
		std::vector<BListItem*> items;
		for (const Listed& entryListed : listed)
			items.push_back(new EntryItem(entryListed.ref, entryListed.isFolder));
		fPoses->AddList(items);
		fPoses->ScrollTo(BPoint(0, 0));
		static_cast<PoseView*>(fPoses)->ClearTyped();
		UpdateOpenButton();
	}

	// The folder menu: the listed folder, marked, then each folder above it.
	void BuildFolderMenu()
	{
		fFolders->RemoveItems(0, fFolders->CountItems(), true);
		std::string path = fDirectory;
		for (;;) {
			std::string name = path == "/" ? "/" : path.substr(path.rfind('/') + 1);
			BMessage* go = new BMessage(kMsgGoToFolder);
			go->AddString("path", path.c_str());
			BMenuItem* item = new BMenuItem(name.c_str(), go);
			item->SetTarget(this);
			fFolders->AddItem(item);
			if (path == "/")
				break;
			size_t slash = path.rfind('/');
			path = slash == 0 ? "/" : path.substr(0, slash);
		}
		if (fFolders->CountItems() > 0)
			fFolders->ItemAt(0)->SetMarked(true);
	}

	EntryItem* Selected() const
	{
		return static_cast<EntryItem*>(fPoses->ItemAt(fPoses->CurrentSelection()));
	}

	bool CanOpen(const EntryItem* item) const
	{
		if (item == nullptr)
			return (nodeFlavors & B_DIRECTORY_NODE) != 0;
		return item->IsFolder() || (nodeFlavors & (B_FILE_NODE | B_SYMLINK_NODE)) != 0;
	}

	void UpdateOpenButton() { fOpen->SetEnabled(CanOpen(Selected())); }

	// Open: a folder is entered (unless folders are what is asked for and
	// it came from the button), a file is sent.
	void OpenSelection()
	{
		EntryItem* item = Selected();
		bool fromButton = CurrentMessage() != nullptr && CurrentMessage()->what == kMsgOpen;
		if (item != nullptr && item->IsFolder()
			&& !(fromButton && (nodeFlavors & B_DIRECTORY_NODE) != 0 && (nodeFlavors & B_FILE_NODE) == 0)) {
			GoTo(item->Ref().Path());
			return;
		}
		if (!CanOpen(item))
			return;
		entry_ref ref;
		if (item != nullptr)
			ref = item->Ref();
		else if (get_ref_for_path(fDirectory.c_str(), &ref) != B_OK)
			return;
		BMessage copy(message != nullptr ? *message : BMessage(B_REFS_RECEIVED));
		copy.AddRef("refs", &ref);
		Target().SendMessage(&copy);
		if (hideWhenDone)
			ClosePanel();
	}

	void ClosePanel()
	{
		bool wasShown = !IsHidden();
		HidePanel();
		if (!wasShown)
			return;
		BMessage cancel(B_CANCEL);
		cancel.AddInt32("old_what", int32(message != nullptr ? message->what : B_REFS_RECEIVED));
		Target().SendMessage(&cancel);
	}

	BMessenger Target() const { return target.IsValid() ? target : be_app_messenger; }

	std::string fDirectory;
	BPopUpMenu* fFolders;
	BMenuField* fFolderField;
	BListView* fPoses;
	BButton* fOpen;
};

// BRefFilter

BRefFilter::~BRefFilter() = default;

// BFilePanel

BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory, uint32 nodeFlavors,
	bool, BMessage* message, BRefFilter* filter, bool modal, bool hideWhenDone)
	: fMode(mode), fWindow(new FilePanelWindow(modal))
{
	if (target != nullptr)
		fWindow->target = *target;
	fWindow->message.reset(message);
	fWindow->filter = filter;
	fWindow->nodeFlavors = nodeFlavors != 0 ? nodeFlavors : uint32(B_FILE_NODE);
	fWindow->hideWhenDone = hideWhenDone;
	if (directory != nullptr) {
		SetPanelDirectory(directory);
	} else {
		const char* home = getenv("HOME");
		SetPanelDirectory(home != nullptr && home[0] != '\0' ? home : "/");
	}
	// A new window is locked by the thread that made it until it is first
	// shown; starting it hidden lets any thread use the panel from now on.
	fWindow->Hide();
	fWindow->Show();
}

BFilePanel::~BFilePanel()
{
	if (fWindow->Lock())
		fWindow->Quit();
}

void BFilePanel::Show()
{
	{
		BAutolock lock(fWindow);
		fWindow->ShowPanel();
	}
}

void BFilePanel::Hide()
{
	BAutolock lock(fWindow);
	fWindow->HidePanel();
}

bool BFilePanel::IsShowing() const
{
	BAutolock lock(fWindow);
	return !fWindow->IsHidden();
}

BWindow* BFilePanel::Window() const
{
	return fWindow;
}

void BFilePanel::SetTarget(BMessenger target)
{
	BAutolock lock(fWindow);
	fWindow->target = target;
}

void BFilePanel::SetMessage(BMessage* message)
{
	BAutolock lock(fWindow);
	fWindow->message.reset(message);
}

void BFilePanel::SetRefFilter(BRefFilter* filter)
{
	BAutolock lock(fWindow);
	fWindow->filter = filter;
	fWindow->Refresh();
}

BRefFilter* BFilePanel::RefFilter() const
{
	BAutolock lock(fWindow);
	return fWindow->filter;
}

void BFilePanel::SetHideWhenDone(bool hide)
{
	BAutolock lock(fWindow);
	fWindow->hideWhenDone = hide;
}

bool BFilePanel::HidesWhenDone() const
{
	BAutolock lock(fWindow);
	return fWindow->hideWhenDone;
}

void BFilePanel::SetPanelDirectory(const entry_ref* ref)
{
	if (ref != nullptr)
		SetPanelDirectory(ref->Path().c_str());
}

void BFilePanel::SetPanelDirectory(const BEntry* entry)
{
	if (entry != nullptr)
		SetPanelDirectory(entry->PathName());
}

void BFilePanel::SetPanelDirectory(const BDirectory* dir)
{
	BEntry entry;
	if (dir != nullptr && dir->GetEntry(&entry) == B_OK)
		SetPanelDirectory(&entry);
}

void BFilePanel::SetPanelDirectory(const char* path)
{
	if (path == nullptr)
		return;
	BAutolock lock(fWindow);
	fWindow->GoTo(path);
}

void BFilePanel::GetPanelDirectory(entry_ref* ref) const
{
	if (ref == nullptr)
		return;
	BAutolock lock(fWindow);
	get_ref_for_path(fWindow->Directory().c_str(), ref);
}

void BFilePanel::Refresh()
{
	BAutolock lock(fWindow);
	fWindow->Refresh();
}
