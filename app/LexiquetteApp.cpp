#include "app/LexiquetteApp.h"

#include "app/InstanceHandover.h"

#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include "app/AboutDialog.h"
#include "app/DeathException.h"
#include "app/DictionaryChooser.h"
#include "dialog/AskUserWindow.h"
#include "dialog/DialogMessages.h"
#include "app/MessageCodes.h"
#include "app/OptionsDialog.h"
#include "app/Settings.h"
#include "app/StatusWindow.h"
#include "app/TextSources.h"
#include "checking/CheckRun.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictStore.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/app/ProgramAlert.h"
#include "kit/kernel/OS.h"
#include "kit/storage/EntryRef.h"
#include "kit/storage/Node.h"
#include "kit/storage/NodeInfo.h"
#include "kit/storage/StorageDefs.h"
#include "kit/support/Autolock.h"
#include "kit/support/MacRoman.h"
#include "prefs/PrefRecovery.h"
#include "prefs/Prefs.h"
#include "textport/TextportServer.h"
#include "textport/TextportSession.h"

namespace {

LexiquetteApp* sApp = nullptr;

constexpr bigtime_t kPulseRate = 10000;
constexpr int kDialogQuitPolls = 200;
constexpr bigtime_t kDialogQuitPollInterval = 10000;
constexpr const char* kDictionaryMimeType = "application/x-vnd.Pellory-DICT";

// A dictionary file is known by its file type.
bool IsDictionaryFile(const entry_ref& ref)
{
	BNode node(&ref);
	if (node.InitCheck() != B_OK)
		return false;
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH];
	if (info.InitCheck() != B_OK || info.GetType(type) != B_OK)
		return false;
	type[B_MIME_TYPE_LENGTH - 1] = '\0';
	return strcmp(type, kDictionaryMimeType) == 0;
}

char* CopyText(const char* text)
{
	if (text == nullptr)
		return nullptr;
	const size_t length = strlen(text) + 1;
	char* copy = new (std::nothrow) char[length];
	if (copy != nullptr)
		memcpy(copy, text, length);
	return copy;
}

void AbandonAfterFatalError(const char*)
{
	AbandonProgram();
}

void KeepDictionaryName(const char* path)
{
	if (sApp != nullptr)
		sApp->SetDictionaryName(path);
}

// The setting "dictname", for the dictionary store's configured dictionary.
std::string ConfiguredDictionary()
{
	if (sApp == nullptr || sApp->SettingsHandle() == nullptr)
		return std::string();
	return ConfiguredDictionaryName(sApp->SettingsHandle());
}

} // namespace

LexiquetteApp* GetLexiquetteApp()
{
	return sApp;
}

void QuitCleanUp()
{
	FinishOpenDocument();
	RunDocumentCloseStep();
	if (fileHandle > 0) {
		close(fileHandle);
		fileHandle = 0;
	}
	{
		BAutolock storeLock(DictStoreLock);
		DictClose();
	}
	SaveSettings();
}

LexiquetteApp::LexiquetteApp(const char* signature)
	: PelloryApplication(signature)
{
	sApp = this;
	SetCheckRunHost(this);
	SetDictQuitCleanup(QuitCleanUp);
	SetDictAbandonProgram(AbandonAfterFatalError);
	SetDictNameRecorder(KeepDictionaryName);
	SetDictConfiguredPath(ConfiguredDictionary);
	SetDictAskForDictionary(AskForDictionaryWithPanel);

	RegisterTextportServer();
	SetPulseRate(kPulseRate);

	prefsContext = new (std::nothrow) PrefsContext;
	if (prefsContext != nullptr)
		prefsContext->result = PREFInit(kPrefsSignature, &prefsContext->handle);
	if (prefsContext != nullptr && prefsContext->result == 0) {
		settingsSet = new (std::nothrow) SettingsSet;
		if (settingsSet != nullptr) {
			settingsSet->context = prefsContext;
			// A damaged settings file is moved aside and the options start
			// from their defaults; ReadyToRun tells the user.
			settingsSet->result = LoadSetMovingDamageAside(prefsContext->handle, kOptionsSetName, true,
				&settingsSet->handle, &damagedSettingsCopy);
		}
	}
	if (settingsSet != nullptr && settingsSet->result == 0) {
		if (SplashAtStartUp())
			ShowAbout(true);
		InitCheckEngine();
		LoadSettings();
	} else {
		initStatus = -1;
	}
}

LexiquetteApp::~LexiquetteApp()
{
	// An About window still counting down must not outlive the application.
	AboutDialog::CloseAll();
	QuitCleanUp();

	delete[] dictionaryName;
	dictionaryName = nullptr;
	delete[] documentPath;
	documentPath = nullptr;

	if (settingsSet != nullptr) {
		if (settingsSet->handle != nullptr)
			PREFDisposeSet(&settingsSet->handle);
		delete settingsSet;
		settingsSet = nullptr;
	}
	if (prefsContext != nullptr) {
		if (prefsContext->handle != nullptr)
			PREFShutdown(prefsContext->handle);
		delete prefsContext;
		prefsContext = nullptr;
	}

	if (dialogWindow != nullptr) {
		// A looper is never deleted while it runs: Quit deletes it.
		if (dialogWindow->Lock())
			dialogWindow->Quit();
		SetDialogWindow(nullptr);
	}

	delete session;
	session = nullptr;

	SetDictQuitCleanup(nullptr);
	SetDictAbandonProgram(nullptr);
	SetDictNameRecorder(nullptr);
	SetDictConfiguredPath(nullptr);
	SetDictAskForDictionary(nullptr);
	if (GetCheckRunHost() == this)
		SetCheckRunHost(nullptr);
	if (sApp == this)
		sApp = nullptr;
}

void LexiquetteApp::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case MSG_DIALOG_CLOSED:
			HandleDialogClosed();
			break;
		case MSG_STOP:
			HandleStop();
			break;
		case MSG_TEXTPORT_BATCH:
			HandleTextportBatch(message);
			break;
		case MSG_TEXTPORT_ABORT:
			HandleTextportAbort();
			break;
		case B_ABOUT_REQUESTED:
			AboutRequested();
			break;
		case MSG_CHECK_CLIPBOARD_REQUEST:
			// From a later launch (lexiquette --check-clipboard).
			RequestClipboardCheck();
			message->SendReply(MSG_REQUEST_TAKEN);
			break;
		case MSG_SHOW_REQUEST:
			// A later launch: the dialog comes to the front.
			PostToDialogWindow(MSG_SESSION_STARTED);
			message->SendReply(MSG_REQUEST_TAKEN);
			break;
		default:
			// Not passed on: every other message is dropped.
			break;
	}
}

void LexiquetteApp::HandleDialogClosed()
{
	SetDialogWindow(nullptr);
}

void LexiquetteApp::HandleStop()
{
	RequestStop();
}

void LexiquetteApp::HandleTextportBatch(BMessage* message)
{
	// A new request replaces the session; the earlier client is told that
	// its session is over.
	delete session;
	session = new (std::nothrow) TextportSession(message);
	if (session != nullptr && session->status == 0)
		return;
	delete session;
	session = nullptr;
	ShowAlert("Unable to initiate Textport session");
}

void LexiquetteApp::HandleTextportAbort()
{
	RequestStop();
	EndTextportSession();
}

void LexiquetteApp::EndTextportSession()
{
	delete session;
	session = nullptr;
}

void LexiquetteApp::RefsReceived(BMessage* message)
{
	entry_ref ref;
	if (message->FindRef("refs", 0, &ref) != B_OK)
		return;
	if (IsDictionaryFile(ref)) {
		// The spelling dialog opens it as the dictionary.
		BMessenger messenger;
		{
			std::lock_guard<std::mutex> lock(dialogLock);
			messenger = dialogMessenger;
		}
		if (messenger.IsValid())
			messenger.SendMessage(message);
		return;
	}
	// Only the first entry is checked.
	OpenDocumentFile(&ref);
}

void LexiquetteApp::AboutRequested()
{
	ShowAbout(false);
}

bool LexiquetteApp::QuitRequested()
{
	if (dialogWindow != nullptr) {
		BMessenger dialog;
		{
			std::lock_guard<std::mutex> lock(dialogLock);
			dialog = dialogMessenger;
		}
		SetDialogWindow(nullptr);
		// The window quits on its own thread; give it a moment to be gone
		// before the program goes on to end.
		if (dialog.SendMessage(B_QUIT_REQUESTED) == B_OK) {
			for (int i = 0; i < kDialogQuitPolls && dialog.IsValid(); i++)
				snooze(kDialogQuitPollInterval);
		}
	}
	return true;
}

void LexiquetteApp::Pulse()
{
	StepCheckRun();
}

void LexiquetteApp::ReadyToRun()
{
	ReportDamagedSettings();
	try {
		BAutolock storeLock(DictStoreLock);
		DictOpen(0, "");
	} catch (const DeathException&) {
		PostMessage(B_QUIT_REQUESTED);
		return;
	}
	AskUserWindow* window = new (std::nothrow) AskUserWindow();
	if (window == nullptr) {
		PostMessage(B_QUIT_REQUESTED);
		return;
	}
	SetDialogWindow(window);
	window->Show();
	if (checkClipboardAtStart)
		RequestClipboardCheck();
}

void LexiquetteApp::ReportDamagedSettings()
{
	if (damagedSettingsCopy.empty())
		return;
	std::string text = "The settings file was damaged, so the options have been reset to their defaults. "
					   "The damaged file was kept as \"";
	text += Utf8ToMacRomanShown(damagedSettingsCopy);
	text += "\".";
	damagedSettingsCopy.clear();
	ShowAlert(text.c_str());
}

void LexiquetteApp::RequestQuit()
{
	PostMessage(B_QUIT_REQUESTED);
}

void LexiquetteApp::EmptyHook()
{
}

void LexiquetteApp::RequestClipboardCheck()
{
	checkRun.clipboardCheckRequested = 1;
	checkRun.source = SOURCE_CLIPBOARD;
}

void LexiquetteApp::OpenOptionsDialog()
{
	OptionsDialog* dialog = new (std::nothrow) OptionsDialog();
	if (dialog == nullptr) {
		ShowAlert("Cannot open Options dialog");
		return;
	}
	dialog->Show();
}

void LexiquetteApp::ShowAbout(bool splash)
{
	AboutDialog* about = new (std::nothrow) AboutDialog(splash);
	if (about != nullptr)
		about->Show();
}

void LexiquetteApp::SetRunState(int16 state)
{
	runState = state;
}

int16 LexiquetteApp::GetRunState()
{
	return runState;
}

std::string LexiquetteApp::GetDictionaryName() const
{
	BAutolock storeLock(DictStoreLock);
	return dictionaryName != nullptr ? dictionaryName : "";
}

void LexiquetteApp::SetDictionaryName(const char* name)
{
	delete[] dictionaryName;
	dictionaryName = CopyText(name);
}

void LexiquetteApp::SetDocumentPath(const char* path)
{
	delete[] documentPath;
	documentPath = CopyText(path);
}

PrefSet* LexiquetteApp::SettingsHandle() const
{
	return settingsSet != nullptr ? settingsSet->handle : nullptr;
}

void LexiquetteApp::SetDialogWindow(AskUserWindow* window)
{
	std::lock_guard<std::mutex> lock(dialogLock);
	dialogWindow = window;
	dialogMessenger = window != nullptr ? BMessenger(nullptr, window) : BMessenger();
}

bool LexiquetteApp::PostToDialogWindow(uint32 what)
{
	BMessage message(what);
	return PostToDialogWindow(&message);
}

bool LexiquetteApp::PostToDialogWindow(BMessage* message)
{
	BMessenger messenger;
	{
		std::lock_guard<std::mutex> lock(dialogLock);
		messenger = dialogMessenger;
	}
	return messenger.IsValid() && messenger.SendMessage(message) == B_OK;
}

int16 LexiquetteApp::ReadBlock(int16 block)
{
	return ::ReadBlock(block);
}

void LexiquetteApp::WriteBackBlock()
{
	::WriteBackBlock();
}

void LexiquetteApp::PassBlock()
{
	::PassBlock();
}

void LexiquetteApp::PassRestOfDocument()
{
	::PassRestOfDocument();
}

void LexiquetteApp::CloseDocument()
{
	::CloseDocument();
}

void LexiquetteApp::PostToDialog(uint32 what)
{
	PostToDialogWindow(what);
}

void LexiquetteApp::OpenStatusWindow()
{
	OpenStatReportWindow();
}

void LexiquetteApp::PostStatusText(const char* text)
{
	PostToStatReportWindow(text);
}

void LexiquetteApp::CloseStatusWindow()
{
	CloseStatReportWindow();
}

void LexiquetteApp::PostStatusProgress(int64 done, int64 total)
{
	PostProgressToStatReportWindow(done, total);
}

bool LexiquetteApp::GetReadProgress(int64* done, int64* total)
{
	return ReadProgress(done, total);
}
