#pragma once

// The kit gallery's window: every control of the interface kit in its
// states, a menu bar and a menu field, a button that opens a modal window,
// one that asks a question in an alert, and one that opens a file panel
// ("Gallery: Choose a File") whose choice the status line shows. The line at the bottom ("StatusText") tells what the last
// action did, which is how tests and people see that input arrived.
//
// Views are found by name: "DefaultButton", "NormalButton", "DisabledButton",
// "ModalButton", "AlertButton", "CheckOn", "CheckOff", "CheckDisabledOn",
// "CheckDisabledOff", "RadioA", "RadioB", "RadioC", "RadioDisabled",
// "LeftText", "CentreText", "RightText", "TitleText", "Logo", "StatusText",
// "MenuBar", "FlavourField", "FilePanelButton".

#include <memory>

#include "kit/interface/Window.h"

class BFilePanel;

class GalleryWindow : public BWindow {
public:
	enum : uint32 {
		kMsgDefault = FourCC("gDef"),
		kMsgNormal = FourCC("gNrm"),
		kMsgOpenModal = FourCC("gMod"),
		kMsgOpenAlert = FourCC("gAlr"),
		kMsgAlertAnswered = FourCC("gAns"),
		kMsgCheck = FourCC("gChk"),
		kMsgRadio = FourCC("gRad"),
	};

	// `quitAppOnClose`: closing the window quits the application.
	explicit GalleryWindow(bool quitAppOnClose = true);
	~GalleryWindow() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

private:
	void SetStatus(const char* text);
	void OpenFilePanel();

	bool fQuitAppOnClose;
	std::unique_ptr<BFilePanel> fPanel; // made when first asked for
};
