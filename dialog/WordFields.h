#pragma once

// The spelling dialog's word fields: the questioned word, the context and
// the replacement. All of them hold UTF-8, as every view does; the window
// converts to and from the checker's Mac Roman at its boundary.
//
// Their hooks run on the window's thread; another thread changes them only
// with the window locked.

#include "kit/interface/StringView.h"
#include "kit/interface/TextView.h"

class BLooper;

// "Questioned Word": a click copies the word into "ReplaceText", gives that
// field the focus and selects all of it.
class ErrorTextView : public BStringView {
public:
	ErrorTextView(BRect frame, const char* name, const char* text);

	void MouseDown(BPoint where) override;
};

// The text around the questioned word. The user can neither edit nor select
// it; the program's selection (the questioned word) is drawn highlighted
// whether or not the view has the focus.
class ContextView : public BTextView {
public:
	ContextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);

	void Draw(BRect updateRect) override;
};

// An editable one-line field with a bevelled frame and, while it has the
// focus, a blue ring. Typing stops at 41 bytes; the editing keys still act.
class MyEntryTextView : public BTextView {
public:
	MyEntryTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);

	void Draw(BRect updateRect) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;

	static constexpr int32 kMaxTypedBytes = 41;
};

// "Replace With": no length limit; after every key it posts 'KBrs' to its
// owner, so that the dictionary view follows the typing.
class ReplaceTextView : public MyEntryTextView {
public:
	ReplaceTextView(BLooper* owner, BRect frame, const char* name, BRect textRect, uint32 resizingMode,
		uint32 flags);

	void KeyDown(const char* bytes, int32 numBytes) override;

private:
	BLooper* fOwner;
};
