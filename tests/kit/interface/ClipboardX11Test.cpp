// The system clipboard on a real X server: xclip puts text on the CLIPBOARD
// and reads what the kit commits, as another program would. Skipped, with a
// message, when Xvfb or xclip cannot run.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <xcb/xcb.h>

#include "kit/app/Clipboard.h"
#include "kit/interface/display/X11Clipboard.h"
#include "tests/kit/interface/XvfbServer.h"

namespace {

std::string MultiByteText()
{
	return "na\xC3\xAFve caf\xC3\xA9 \xE2\x80\x94 \xE2\x98\x83 \xF0\x9F\x93\x96";
}

// Long enough to need INCR steps both ways, with multi-byte characters.
std::string LargeText()
{
	std::string text;
	for (int line = 0; text.size() < 1024 * 1024; line++)
		text += "line " + std::to_string(line) + ": r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC\n";
	return text;
}

std::string ClipboardText()
{
	if (!be_clipboard->Lock())
		return "(not locked)";
	std::string text;
	const void* data = nullptr;
	ssize_t length = 0;
	if (be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &length) == B_OK)
		text.assign(static_cast<const char*>(data), size_t(length));
	be_clipboard->Unlock();
	return text;
}

void Commit(const std::string& text)
{
	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Clear();
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size()), false);
	EXPECT_EQ(be_clipboard->Commit(), B_OK);
	be_clipboard->Unlock();
}

class ClipboardX11Test : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		if (RunCommand("command -v xclip >/dev/null && echo yes") != "yes\n")
			return;
		sServer = new XvfbServer();
		if (!sServer->Start())
			return;
		setenv("DISPLAY", sServer->Display().c_str(), 1);
		sClipboard = X11Clipboard::Connect();
		SystemClipboard::Install(sClipboard);
	}

	static void TearDownTestSuite()
	{
		SystemClipboard::Install(nullptr);
		delete sServer;
		sServer = nullptr;
	}

	void SetUp() override
	{
		if (sClipboard == nullptr)
			GTEST_SKIP() << "Xvfb or xclip cannot run: the X11 clipboard test cannot run";
	}

	std::string Xclip(const std::string& args)
	{
		return RunCommand("DISPLAY=" + sServer->Display() + " timeout 10 xclip -selection clipboard " + args
			+ " 2>/dev/null");
	}

	// xclip owns the clipboard with `text` until `owner` ends; the kit is
	// then bound to read it.
	void Offer(Child& owner, const std::string& text)
	{
		ClipboardWatch clipboard(sServer->Display());
		ASSERT_TRUE(clipboard.Valid()) << "the X server has no XFixes";
		const uint32_t before = clipboard.Owner();
		std::string file = testing::TempDir() + "clipboard-" + std::to_string(getpid()) + ".txt";
		FILE* out = fopen(file.c_str(), "wb");
		ASSERT_NE(out, nullptr);
		fwrite(text.data(), 1, text.size(), out);
		fclose(out);
		// -quiet keeps xclip in the foreground (so it ends with `owner`) and talks on stdout.
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		const bool started = owner.Start({"xclip", "-quiet", "-selection", "clipboard", "-i", file},
			{"DISPLAY=" + sServer->Display()}, &actions);
		posix_spawn_file_actions_destroy(&actions);
		ASSERT_TRUE(started);
		ASSERT_TRUE(clipboard.WaitForOwnerOtherThan(before)) << "xclip did not take the clipboard";
	}

	static XvfbServer* sServer;
	static X11Clipboard* sClipboard;
};

XvfbServer* ClipboardX11Test::sServer = nullptr;
X11Clipboard* ClipboardX11Test::sClipboard = nullptr;

} // namespace

TEST_F(ClipboardX11Test, TextAnotherProgramPutsOnTheClipboardIsRead)
{
	for (const std::string& text : {MultiByteText(), LargeText()}) {
		SCOPED_TRACE(text.size());
		Child owner;
		Offer(owner, text);
		std::string read = ClipboardText();
		EXPECT_EQ(read.size(), text.size());
		EXPECT_TRUE(read == text) << "the text read differs from the text offered";
	}
}

TEST_F(ClipboardX11Test, TextTheKitCommitsIsReadByAnotherProgram)
{
	const std::string large = LargeText();
	Commit(large);
	std::string read = Xclip("-o");
	EXPECT_EQ(read.size(), large.size());
	EXPECT_TRUE(read == large) << "xclip read another text than the one committed";

	Commit(MultiByteText());
	struct Case {
		const char* target;
		std::string expected;
	};
	const Case cases[] = {
		{"UTF8_STRING", MultiByteText()},
		{"TEXT", MultiByteText()},
		{"text/plain\\;charset=utf-8", MultiByteText()},
		// Latin-1, with '?' for what it lacks.
		{"STRING", "na\xEFve caf\xE9 ? ? ?"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.target);
		EXPECT_EQ(Xclip(std::string("-o -t ") + c.target), c.expected);
	}
	const std::string targets = Xclip("-o -t TARGETS");
	for (const char* target : {"TARGETS", "UTF8_STRING", "STRING", "TEXT", "text/plain;charset=utf-8", "SAVE_TARGETS"})
		EXPECT_NE(targets.find(target), std::string::npos) << target << " is not offered: " << targets;
	EXPECT_EQ(Xclip("-o -t SAVE_TARGETS >/dev/null && echo answered"), "answered\n");

	// Another program taking the clipboard replaces the kit's text.
	Child owner;
	Offer(owner, "replaced");
	EXPECT_EQ(ClipboardText(), "replaced");
}

TEST_F(ClipboardX11Test, AnOwnerThatNeverAnswersGivesAnEmptyClipboard)
{
	xcb_connection_t* silent = xcb_connect(sServer->Display().c_str(), nullptr);
	ASSERT_EQ(xcb_connection_has_error(silent), 0);
	xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(silent)).data;
	xcb_window_t window = xcb_generate_id(silent);
	xcb_create_window(silent, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
		XCB_COPY_FROM_PARENT, 0, nullptr);
	const char* name = "CLIPBOARD";
	xcb_intern_atom_reply_t* atom
		= xcb_intern_atom_reply(silent, xcb_intern_atom(silent, 0, uint16_t(strlen(name)), name), nullptr);
	ASSERT_NE(atom, nullptr);
	xcb_set_selection_owner(silent, window, atom->atom, XCB_CURRENT_TIME);
	free(atom);
	free(xcb_get_input_focus_reply(silent, xcb_get_input_focus(silent), nullptr)); // the server has it
	// The owner never reads its requests.
	EXPECT_EQ(ClipboardText(), "");

	// The clipboard works again as soon as an owner answers.
	Child owner;
	Offer(owner, "answered");
	EXPECT_EQ(ClipboardText(), "answered");
	xcb_disconnect(silent);
}
