#pragma once

// BTextView: a view that shows, and lets the user edit, a text in UTF-8.
//
// Offsets are byte offsets into the text; every offset the view takes is
// moved back to the start of the character it falls in, so the view never
// splits a character. The text is laid out in the text rectangle (view
// coordinates), broken at the line ends and, with word wrap on, at word
// boundaries to fit the rectangle's width. All lines have the height of one
// line of the view's font.
//
// The user moves the caret and selects with the mouse (a double click
// selects a word, a triple click a line, Shift extends) and with the keys:
// the arrows, Home and End (with Ctrl: the whole text), Page Up and Page
// Down, Ctrl with the left and right arrows by words, Shift with any of
// these to extend; Ctrl+A selects all; Ctrl+X, Ctrl+C and Ctrl+V (or the
// messages B_CUT, B_COPY, B_PASTE, B_SELECT_ALL) cut, copy and paste through
// the system clipboard as plain text. An editable view also takes typed
// characters, Enter, Tab, Backspace and Delete (by words with Ctrl). The
// selection shows while the view has the focus.
//
// Besides the selection a view may show a highlighted range whatever has the
// focus (SetHighlight): that is what other programs set, by scripting,
// through the property "BackgroundHilite".
//
// Scripting (B_GET_PROPERTY, B_SET_PROPERTY, replies with "error" int32):
//   "Text": get with a direct, index, range, reverse index or reverse range
//     specifier gives "result" string (bytes of the text); set with "data"
//     string inserts the data where the range starts, set without "data"
//     deletes the range. Reverse specifiers count their "index" from the
//     end of the text: the range starts "index" bytes before the end.
//   "Size": get gives "result" int32, the length in bytes.
//   "BackgroundHilite": set with "data" bool highlights the range (true) or
//     removes the highlight (false).
//   A range outside the text answers B_BAD_INDEX and changes nothing.
//
// Like every view, a text view is used on its window's thread or with the
// window locked.

#include <string>
#include <vector>

#include "kit/interface/View.h"

class BTextView : public BView {
public:
	BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);
	~BTextView() override;

	// The text.
	void SetText(const char* text);
	void SetText(const char* text, int32 length);
	const char* Text() const { return fText.c_str(); }
	int32 TextLength() const { return int32(fText.size()); }
	void GetText(int32 offset, int32 length, char* buffer) const; // NUL-terminated
	uint8 ByteAt(int32 offset) const;
	// Inserts at the selection's start (replacing nothing), or at `offset`.
	void Insert(const char* text);
	void Insert(const char* text, int32 length);
	void Insert(int32 offset, const char* text, int32 length);
	// Deletes the selection, or the bytes from `start` to `finish`.
	void Delete();
	void Delete(int32 start, int32 finish);

	// The selection: from `start` to `finish` (the caret when equal).
	void Select(int32 start, int32 finish);
	void GetSelection(int32* start, int32* finish) const;
	void SelectAll();
	// Draws the range from `start` to `finish` inverted, now (for views
	// that show a range the base view does not, within their Draw).
	void Highlight(int32 start, int32 finish);
	// A range drawn highlighted whether or not the view has the focus;
	// equal offsets remove it.
	void SetHighlight(int32 start, int32 finish);
	void GetHighlight(int32* start, int32* finish) const;

	// Scrolling.
	void ScrollToOffset(int32 offset);
	void ScrollToSelection();

	// Behaviour and layout.
	void MakeEditable(bool editable = true);
	bool IsEditable() const { return fEditable; }
	void MakeSelectable(bool selectable = true);
	bool IsSelectable() const { return fSelectable; }
	void SetWordWrap(bool wrap);
	bool DoesWordWrap() const { return fWordWrap; }
	void SetTextRect(BRect rect);
	BRect TextRect() const { return fTextRect; }

	// Lines: counted from 0; every line has LineHeight().
	int32 CountLines() const { return int32(fLines.size()); }
	int32 CurrentLine() const { return LineAt(fCaret); }
	int32 LineAt(int32 offset) const;
	int32 LineAt(BPoint point) const;
	int32 OffsetAt(int32 line) const; // where the line starts
	int32 OffsetAt(BPoint point) const;
	BPoint PointAt(int32 offset, float* height = nullptr) const; // the caret's top left
	float LineHeight(int32 line = 0) const;
	float TextHeight(int32 startLine, int32 endLine) const;

	// Editing commands.
	virtual void Cut();
	virtual void Copy();
	virtual void Paste();

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	void WindowActivated(bool active) override;
	void FrameResized(float width, float height) override;
	void MessageReceived(BMessage* message) override;
	BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 what,
		const char* property) override;

private:
	enum Unit { kByCharacter, kByWord, kByLine };

	// Layout.
	void Relayout(); // every line
	// The text from `start` on changed: `removed` bytes became `inserted`.
	// Lays out again the paragraphs that changed and invalidates their lines
	// (and the lines below them when the number of lines changed).
	void Reflow(int32 start, int32 removed, int32 inserted);
	void WrapParagraphs(int32 from, int32 to, std::vector<int32>* starts) const;
	int32 LineEnd(int32 line) const; // after its last shown character (before a line end)
	float LineTop(int32 line) const { return fTextRect.top + float(line) * fLineHeight; }
	float XOf(int32 offset) const; // in view coordinates, on the offset's line
	void InvalidateLines(int32 fromLine, int32 toLine);
	void FillRange(int32 line, int32 start, int32 finish, rgb_color color);
	void InvalidateRange(int32 start, int32 finish);
	void UpdateScrollBars();

	// Offsets.
	int32 Clamp(int32 offset) const; // into the text, at a character's start
	int32 NextCharacter(int32 offset) const;
	int32 PreviousCharacter(int32 offset) const;
	int32 NextWordEnd(int32 offset) const;
	int32 PreviousWordStart(int32 offset) const;
	bool IsWordByte(int32 offset) const;
	void WordAround(int32 offset, int32* start, int32* finish) const;

	// Editing.
	void Replace(int32 start, int32 finish, const char* text, int32 length);
	void MoveCaret(int32 offset, bool extend);
	void HandleMoveKey(char key, bool shift, bool control);
	void HandleEditKey(const char* bytes, int32 numBytes, bool control);
	void TrackTo(BPoint where);

	// Scripting.
	bool HandleScripting(BMessage* message);
	bool RangeOf(const BMessage& specifier, int32 what, int32* start, int32* length) const;

	std::string fText;
	BFont fLayoutFont; // the font the lines were laid out with
	float fLastWidth; // the frame's width at the last layout
	std::vector<int32> fLines; // where each line starts; never empty
	BRect fTextRect;
	float fLineHeight = 13;
	float fAscent = 10;
	int32 fAnchor = 0; // the fixed end of the selection
	int32 fCaret = 0; // its moving end
	int32 fHighlightStart = 0;
	int32 fHighlightEnd = 0;
	float fGoalX = -1; // the x that up and down keep; -1: the caret's
	bool fEditable = true;
	bool fSelectable = true;
	bool fWordWrap = true;
	bool fTracking = false;
	Unit fTrackUnit = kByCharacter;
	int32 fTrackStart = 0; // the unit first clicked, for extending by units
	int32 fTrackEnd = 0;
};
