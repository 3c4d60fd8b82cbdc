#pragma once

// BClipboard: a named clipboard. "system" is the desktop's clipboard; any
// other name is a clipboard shared by the objects of that name inside this
// process.
//
// Lock fetches the clipboard's current content into Data(); Clear and
// changes to Data() touch only this object's copy until Commit makes it the
// clipboard's content. Plain text is the data "text/plain" of type
// B_MIME_TYPE, in UTF-8.
//
// The system clipboard holds what its desktop backend holds (see
// SystemClipboard below); without one (offscreen, or before the display is
// opened) it is a store inside this process, which keeps whole messages.
// A desktop clipboard carries plain text only.
//
// Thread safety: each object has its own re-entrant lock; Data(), Clear,
// Commit and Revert need it held by the calling thread. Objects of the same
// name may be used on different threads at once.

#include <string>

#include "kit/app/Message.h"
#include "kit/support/Locker.h"
#include "kit/support/SupportDefs.h"

class BClipboard {
public:
	explicit BClipboard(const char* name, bool transient = false);
	~BClipboard();

	const char* Name() const { return fName.c_str(); }

	// Takes the lock and fetches the clipboard's content. False when the
	// object is being destroyed.
	bool Lock();
	void Unlock();
	bool IsLocked() const;

	// Empties this object's copy (B_NOT_ALLOWED without the lock).
	status_t Clear();
	// Makes this object's copy the clipboard's content.
	status_t Commit();
	// Fetches the clipboard's content again, dropping uncommitted changes.
	status_t Revert();

	// The data of this object's copy; null without the lock.
	BMessage* Data() const;

	// How many commits the clipboard has seen in this process.
	uint32 LocalCount() const;
	uint32 SystemCount() const { return LocalCount(); }

private:
	void Fetch();

	std::string fName;
	BLocker fLock;
	mutable BMessage fData;
};

// The application's system clipboard.
extern BClipboard* be_clipboard;

// The desktop's clipboard behind BClipboard("system"), installed by the
// display backend that has one (X11). Calls come from any thread and each
// is bounded in time: an owner that does not answer gives an empty text.
class SystemClipboard {
public:
	virtual ~SystemClipboard() = default;

	// The clipboard's plain text in UTF-8; empty when it has none.
	virtual std::string ReadText() = 0;
	// Makes `text` the clipboard's content, owned by this process.
	virtual void WriteText(const std::string& text) = 0;

	// Installs `clipboard` for the process (it must live as long as the
	// process); null goes back to the store inside the process.
	static void Install(SystemClipboard* clipboard);
};
