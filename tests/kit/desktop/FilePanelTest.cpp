// The file panel on the offscreen display, driven as a person would: double
// clicks, typed names, Enter, the folder menu and the buttons.

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/desktop/FilePanel.h"
#include "kit/interface/ListItem.h"
#include "kit/interface/ListView.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"
#include "kit/storage/Node.h"
#include "kit/support/Autolock.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

// Keeps what reaches it: "refs <path>" or "cancel <old_what>".
class Receiver : public BLooper {
public:
	Receiver() : BLooper("receiver") { Run(); }

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		entry_ref ref;
		int32 old = 0;
		if (message->what == B_REFS_RECEIVED && message->FindRef("refs", &ref) == B_OK)
			fLog.push_back("refs " + ref.Path());
		else if (message->what == B_CANCEL && message->FindInt32("old_what", &old) == B_OK)
			fLog.push_back("cancel " + std::string(old == int32(B_REFS_RECEIVED) ? "refs" : "other"));
		else
			fLog.push_back("other");
	}

	std::vector<std::string> Log()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fLog;
	}

private:
	std::mutex fLock;
	std::vector<std::string> fLog;
};

// Hides every file whose name ends in ".txt"; folders always pass.
class NoTextFilter : public BRefFilter {
public:
	bool Filter(const entry_ref* ref, BNode*, struct stat* st, const char*) override
	{
		std::string name = ref->name;
		return S_ISDIR(st->st_mode) || name.size() < 4 || name.compare(name.size() - 4, 4, ".txt") != 0;
	}
};

class FilePanelTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		char folder[] = "/tmp/lxq-panel-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		fRoot = folder;
		for (const char* dir : {"alpha", "Beta Folder"})
			ASSERT_EQ(mkdir((fRoot + "/" + dir).c_str(), 0700), 0);
		for (const char* file : {"Zeta.txt", "apple.txt", "file2.txt", "file10.txt", ".hidden", "Beta Folder/inner.txt"})
			std::ofstream(fRoot + "/" + file) << "text\n";
		ASSERT_EQ(symlink((fRoot + "/alpha").c_str(), (fRoot + "/link-to-alpha").c_str()), 0);
		ASSERT_EQ(symlink((fRoot + "/gone").c_str(), (fRoot + "/broken-link").c_str()), 0);
		fReceiver = new Receiver();
	}

	void TearDown() override
	{
		delete fPanel;
		if (fReceiver->Lock())
			fReceiver->Quit();
		std::string command = "rm -rf '" + fRoot + "'";
		EXPECT_EQ(system(command.c_str()), 0);
	}

	void OpenPanel(BRefFilter* filter = nullptr, uint32 flavors = B_FILE_NODE)
	{
		BMessenger target(fReceiver);
		entry_ref start;
		ASSERT_EQ(get_ref_for_path(fRoot.c_str(), &start), B_OK);
		fPanel = new BFilePanel(B_OPEN_PANEL, &target, &start, flavors, false, nullptr, filter);
		fPanel->Show();
		fWindow = fPanel->Window();
		ASSERT_TRUE(fDriver.Sync(fWindow));
		ASSERT_TRUE(fDriver.IsShown(fWindow));
	}

	BListView* Poses() { return dynamic_cast<BListView*>(fDriver.FindView(fWindow, "PoseView")); }

	std::vector<std::string> Names()
	{
		std::vector<std::string> names;
		BAutolock lock(fWindow);
		for (int32 i = 0; i < Poses()->CountItems(); i++)
			names.push_back(static_cast<BStringItem*>(Poses()->ItemAt(i))->Text());
		return names;
	}

	std::string Selected()
	{
		BAutolock lock(fWindow);
		BListItem* item = Poses()->ItemAt(Poses()->CurrentSelection());
		return item != nullptr ? static_cast<BStringItem*>(item)->Text() : "";
	}

	std::string FolderShown()
	{
		BAutolock lock(fWindow);
		auto* field = dynamic_cast<BMenuField*>(fWindow->FindView("DirMenuField"));
		return field != nullptr ? field->MenuBar()->ItemAt(0)->Label() : "";
	}

	// Two clicks, the second one a double click, as a person gives them.
	bool DoubleClick(const std::string& name)
	{
		BPoint where;
		{
			BAutolock lock(fWindow);
			BListView* poses = Poses();
			int32 index = -1;
			for (int32 i = 0; i < poses->CountItems() && index < 0; i++) {
				if (name == static_cast<BStringItem*>(poses->ItemAt(i))->Text())
					index = i;
			}
			if (index < 0)
				return false;
			BRect frame = poses->ConvertToWindow(poses->ItemFrame(index));
			where.Set(frame.left + 30, frame.top + 4);
		}
		return fDriver.Click(fWindow, where, 1) && fDriver.Click(fWindow, where, 2);
	}

	bool WaitForLog(const std::vector<std::string>& expected)
	{
		return fDriver.WaitFor([&] { return fReceiver->Log() == expected; });
	}

	TestDriver fDriver;
	std::string fRoot;
	Receiver* fReceiver = nullptr;
	BFilePanel* fPanel = nullptr;
	BWindow* fWindow = nullptr;
};

} // namespace

TEST_F(FilePanelTest, ListsFoldersFirstInReadingOrderWithoutHiddenFiles)
{
	OpenPanel();
	EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "Beta Folder", "link-to-alpha", "apple.txt", "broken-link",
						   "file2.txt", "file10.txt", "Zeta.txt"}));
	std::string folder = fRoot.substr(fRoot.rfind('/') + 1);
	EXPECT_EQ(FolderShown(), folder);
	BAutolock lock(fWindow);
	for (const char* name : {"DirMenuField", "TitleView", "VScrollBar", "PoseView", "CancelButton", "DefaultButton"}) {
		BView* view = fWindow->FindView(name);
		ASSERT_NE(view, nullptr) << name;
		EXPECT_EQ(view->Parent(), fWindow->ChildAt(0)) << name << " sits in the background view";
	}
}

TEST_F(FilePanelTest, DoubleClicksEnterAFolderAndSendTheFile)
{
	OpenPanel();
	ASSERT_TRUE(DoubleClick("Beta Folder"));
	EXPECT_EQ(Names(), std::vector<std::string>{"inner.txt"});
	EXPECT_EQ(FolderShown(), "Beta Folder");
	EXPECT_TRUE(fReceiver->Log().empty());
	ASSERT_TRUE(DoubleClick("inner.txt"));
	EXPECT_TRUE(WaitForLog({"refs " + fRoot + "/Beta Folder/inner.txt", "cancel refs"})) << fReceiver->Log().size();
	EXPECT_FALSE(fDriver.IsShown(fWindow));
}

TEST_F(FilePanelTest, TypedNamesSelectAndEnterOpens)
{
	OpenPanel();
	ASSERT_TRUE(fDriver.Type(fWindow, "be"));
	EXPECT_EQ(Selected(), "Beta Folder");
	ASSERT_TRUE(fDriver.Key(fWindow, B_ENTER));
	EXPECT_EQ(FolderShown(), "Beta Folder");
	// Up the path through the folder menu, then a file by its name.
	std::string folder = fRoot.substr(fRoot.rfind('/') + 1);
	ASSERT_TRUE(fDriver.ChooseMenuFieldItem(fWindow, "DirMenuField", folder.c_str()));
	EXPECT_EQ(FolderShown(), folder);
	ASSERT_EQ(Names().size(), 8u);
	ASSERT_TRUE(fDriver.Type(fWindow, "file1"));
	EXPECT_EQ(Selected(), "file10.txt");
	ASSERT_TRUE(fDriver.Key(fWindow, B_ENTER));
	EXPECT_TRUE(WaitForLog({"refs " + fRoot + "/file10.txt", "cancel refs"}));
}

TEST_F(FilePanelTest, CancelEscapeAndTheCloseBoxSendOnlyCancel)
{
	OpenPanel();
	const struct {
		const char* how;
		std::function<bool()> close;
	} cases[] = {
		{"Cancel", [&] { return fDriver.ClickView(fWindow, "CancelButton"); }},
		{"Escape", [&] { return fDriver.Key(fWindow, B_ESCAPE); }},
		{"close box", [&] { return BMessenger(fWindow).SendMessage(B_QUIT_REQUESTED) == B_OK && fDriver.Sync(fWindow); }},
	};
	std::vector<std::string> expected;
	for (const auto& c : cases) {
		SCOPED_TRACE(c.how);
		fPanel->Show();
		ASSERT_TRUE(fDriver.Sync(fWindow));
		ASSERT_TRUE(fDriver.IsShown(fWindow));
		ASSERT_TRUE(c.close());
		expected.push_back("cancel refs");
		EXPECT_TRUE(WaitForLog(expected));
		EXPECT_FALSE(fDriver.IsShown(fWindow));
	}
}

TEST_F(FilePanelTest, FilterHidesEntriesAndFoldersCanBeChosen)
{
	NoTextFilter filter;
	OpenPanel(&filter, B_DIRECTORY_NODE);
	EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "Beta Folder", "link-to-alpha", "broken-link"}));
	// Folders are what is asked for: Open sends the selected one.
	ASSERT_TRUE(fDriver.Type(fWindow, "al"));
	ASSERT_TRUE(fDriver.ClickView(fWindow, "DefaultButton"));
	EXPECT_TRUE(WaitForLog({"refs " + fRoot + "/alpha", "cancel refs"}));
}

TEST_F(FilePanelTest, EachNameIsDrawnAfterItsMark)
{
	OpenPanel();
	ASSERT_TRUE(fDriver.Sync(fWindow));
	for (int32 index : {0, 3}) { // "alpha", a folder; "apple.txt", a file
		BRect row;
		{
			BAutolock lock(fWindow);
			row = Poses()->ConvertToWindow(Poses()->ItemFrame(index));
		}
		// The mark is the folder's yellow or the page's grey; the name is black.
		float markRight = -1;
		float nameLeft = -1;
		for (float x = row.left; x < row.left + 60; x++) {
			for (float y = row.top; y <= row.bottom; y++) {
				rgb_color c = fDriver.PixelAt(fWindow, BPoint(x, y));
				bool mark = (c.red == 214 && c.green == 170 && c.blue == 60) || (c.red == 150 && c.green == 150 && c.blue == 150);
				bool name = c.red < 90 && c.green < 90 && c.blue < 90;
				if (mark)
					markRight = x;
				if (name && nameLeft < 0)
					nameLeft = x;
			}
		}
		SCOPED_TRACE(index);
		ASSERT_GE(markRight, row.left);
		ASSERT_GE(nameLeft, row.left);
		EXPECT_GT(nameLeft, markRight) << "the name is drawn over its mark";
	}
}
