#pragma once

// LexiquetteApp: the one application object. It owns the preference handles,
// the Textport session and the pointer to the spelling dialog; it turns the
// messages of the dialog, the Info menu and Textport clients into actions,
// and on every pulse advances the check run by one step.
//
// Threads: construction, ReadyToRun, MessageReceived, RefsReceived,
// QuitRequested and Pulse run on the application's thread, one at a time.
// The spelling dialog calls RequestClipboardCheck, OpenOptionsDialog and
// GetRunState from its own thread; they take no lock.

#include <atomic>
#include <mutex>
#include <string>

#include "app/PelloryApplication.h"
#include "checking/CheckRunHost.h"
#include "checking/OptionFlags.h"
#include "kit/app/Messenger.h"
#include "kit/support/SupportDefs.h"

class AskUserWindow;
class BMessage;
class TextportSession;
struct PrefApp;
struct PrefSet;

constexpr const char* kAppSignature = "application/x-vnd.Pellory-LXQE";
constexpr const char* kPrefsSignature = kOptionsOwner;

// The preferences of the program: the result of PREFInit and its handle.
struct PrefsContext {
	int32 result = 0;
	PrefApp* handle = nullptr;
};

// The set "settings": its preferences, the result of PREFLoadSet and the
// set's handle.
struct SettingsSet {
	PrefsContext* context = nullptr;
	int32 result = 0;
	PrefSet* handle = nullptr;
};

class LexiquetteApp : public PelloryApplication, public CheckRunHost {
public:
	explicit LexiquetteApp(const char* signature);
	~LexiquetteApp() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	void Pulse() override;
	void ReadyToRun() override;
	void RefsReceived(BMessage* message) override;
	void AboutRequested() override;

	// Added operations, in this order.
	virtual void RequestQuit();
	virtual void EmptyHook();
	virtual void RequestClipboardCheck();
	virtual void OpenOptionsDialog();
	virtual void ShowAbout(bool splash);
	void SetRunState(int16 state) override;
	int16 GetRunState() override;

	// Each keeps its own copy of the text; null clears it.
	void SetDictionaryName(const char* name);
	void SetDocumentPath(const char* path);
	// A copy of the open dictionary's name ("" when none). The store sets the
	// name while it opens a dictionary, under DictStoreLock, so the copy is
	// taken under that lock too.
	std::string GetDictionaryName() const;
	const char* GetDocumentPath() const { return documentPath; }

	int32 InitStatus() const { return initStatus; }
	// The clipboard is checked once the program is ready (--check-clipboard).
	void CheckClipboardAtStart() { checkClipboardAtStart = true; }
	TextportSession* Session() const { return session; }
	AskUserWindow* DialogWindow() const { return dialogWindow; }
	// Posts `what` to the spelling dialog if there is one; false otherwise.
	bool PostToDialogWindow(uint32 what);
	bool PostToDialogWindow(BMessage* message);
	// The handle of the set "settings", or null.
	PrefSet* SettingsHandle() const;

	// CheckRunHost.
	int16 ReadBlock(int16 block) override;
	void WriteBackBlock() override;
	void PassBlock() override;
	void PassRestOfDocument() override;
	void CloseDocument() override;
	void EndTextportSession() override;
	void PostToDialog(uint32 what) override;
	void OpenStatusWindow() override;
	void PostStatusText(const char* text) override;
	void CloseStatusWindow() override;
	void PostStatusProgress(int64 done, int64 total) override;
	bool GetReadProgress(int64* done, int64* total) override;

private:
	void HandleDialogClosed();
	void HandleStop();
	void HandleTextportBatch(BMessage* message);
	void HandleTextportAbort();
	void OpenPreferences();
	void ReportDamagedSettings();
	void SetDialogWindow(AskUserWindow* window);

	int32 initStatus = 0;
	bool checkClipboardAtStart = false;
	std::atomic<int16> runState{0};
	TextportSession* session = nullptr;
	AskUserWindow* dialogWindow = nullptr;
	PrefsContext* prefsContext = nullptr;
	SettingsSet* settingsSet = nullptr;
	char* dictionaryName = nullptr;
	char* documentPath = nullptr;
	// Where a damaged settings file found at start-up was moved; empty once
	// the user was told.
	std::string damagedSettingsCopy;

	// Messages to the dialog go through its messenger, which fails cleanly
	// once the window is gone, even before 'AUDy' has arrived.
	// Guarded by dialogLock: the fatal path may run on another thread.
	BMessenger dialogMessenger;
	mutable std::mutex dialogLock;
};

// The application object while it exists, else null.
LexiquetteApp* GetLexiquetteApp();

// The clean-up that both the normal end and the fatal path run: the
// document's close step, its file, the dictionary, the settings.
void QuitCleanUp();
