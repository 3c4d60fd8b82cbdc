#pragma once

// The offscreen display: a 1024 by 768 screen in memory. Each shown window
// keeps the last pixels presented to it, which the test driver reads and
// writes as PNG files. There is no window manager: windows appear where
// their frame says, the last one shown or activated is in front, and
// activation follows Show, Activate and Hide. Input comes from the test
// driver, which posts it to the windows as the X11 display would. Every
// change (a window made, shown, moved, drawn, ...) is noted with
// ChangeNotice once done, which is what the driver's waits wake on.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kit/interface/display/DisplayBackend.h"
#include "kit/interface/display/OwnedPointers.h"

class OffscreenDisplay : public DisplayBackend {
public:
	OffscreenDisplay();
	~OffscreenDisplay() override;

	// The process's display when it is the offscreen one, else null.
	static OffscreenDisplay* Instance();

	const char* Name() const override { return "offscreen"; }
	BRect ScreenFrame() override { return BRect(0, 0, 1023, 767); }

	int32 CreateWindow(const WindowSpec& spec) override;
	void DestroyWindow(int32 id) override;
	void SetTitle(int32 id, const char* title) override;
	void ShowWindow(int32 id) override;
	void HideWindow(int32 id) override;
	void ActivateWindow(int32 id) override;
	void MoveWindow(int32 id, BPoint where) override;
	void ResizeWindow(int32 id, float width, float height) override;
	void Present(int32 id, cairo_surface_t* buffer, BRect area) override;
	void GetPointer(int32 id, BPoint* where, uint32* buttons) override;
	void GrabInput(int32 id) override;
	void UngrabInput(int32 id) override;

	// For the test driver.
	void SetPointer(int32 id, BPoint where, uint32 buttons);
	int32 ActiveWindow();
	bool IsShown(int32 id);
	BRect WindowFrame(int32 id);
	std::string Title(int32 id); // "" for an unknown window
	// The window that grabbed the input (0: none), and its messenger.
	int32 InputGrab(BMessenger* target = nullptr);
	// A new reference to a copy of the window's presented pixels (the caller
	// destroys it), or null for an unknown window.
	cairo_surface_t* CopyImage(int32 id);
	status_t WritePNG(int32 id, const char* path);

private:
	struct Window {
		WindowSpec spec;
		bool shown = false;
		CairoSurface image;
		BPoint pointer;
		uint32 buttons = 0;
	};

	Window* Find(int32 id); // caller holds fLock
	void Raise(int32 id); // caller holds fLock
	void SetActive(int32 id); // caller holds fLock

	std::mutex fLock;
	std::map<int32, Window> fWindows;
	std::vector<int32> fStack; // shown windows, back to front
	int32 fNextId = 1;
	int32 fActive = 0;
	int32 fGrab = 0;
};
