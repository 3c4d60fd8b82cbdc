#include "kit/interface/TextView.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "kit/app/Clipboard.h"
#include "kit/app/Message.h"
#include "kit/interface/ScrollBar.h"
#include "kit/interface/Window.h"
#include "kit/interface/display/TextEngine.h"

namespace {

const rgb_color kSelection = {176, 204, 234, 255};
const rgb_color kBackgroundHighlight = {255, 222, 110, 255};
const rgb_color kText = {0, 0, 0, 255};

bool IsContinuation(uint8 byte)
{
	return (byte & 0xc0) == 0x80;
}

} // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS), fLastWidth(frame.Width()),
	  fTextRect(textRect)
{
	SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
	Relayout();
}

BTextView::~BTextView() = default;

void BTextView::AttachedToWindow()
{
	BView::AttachedToWindow();
	UpdateScrollBars();
}

// The text

void BTextView::SetText(const char* text)
{
	SetText(text, text != nullptr ? int32(strlen(text)) : 0);
}

void BTextView::SetText(const char* text, int32 length)
{
	fText.assign(text != nullptr ? text : "", text != nullptr ? size_t(std::max(length, int32(0))) : 0);
	fAnchor = fCaret = TextLength();
	fHighlightStart = fHighlightEnd = 0;
	fGoalX = -1;
	Relayout();
	ScrollTo(0, 0);
	Invalidate();
	UpdateScrollBars();
}

void BTextView::GetText(int32 offset, int32 length, char* buffer) const
{
	if (buffer == nullptr)
		return;
	offset = std::clamp(offset, int32(0), TextLength());
	length = std::clamp(length, int32(0), TextLength() - offset);
	memcpy(buffer, fText.data() + offset, size_t(length));
	buffer[length] = '\0';
}

uint8 BTextView::ByteAt(int32 offset) const
{
	if (offset < 0 || offset >= TextLength())
		return 0;
	return uint8(fText[size_t(offset)]);
}

void BTextView::Insert(const char* text)
{
	Insert(text, text != nullptr ? int32(strlen(text)) : 0);
}

void BTextView::Insert(const char* text, int32 length)
{
	int32 start = std::min(fAnchor, fCaret);
	Insert(start, text, length);
}

void BTextView::Insert(int32 offset, const char* text, int32 length)
{
	if (text == nullptr || length <= 0)
		return;
	length = int32(strnlen(text, size_t(length)));
	offset = Clamp(offset);
	Replace(offset, offset, text, length);
}

void BTextView::Delete()
{
	Delete(std::min(fAnchor, fCaret), std::max(fAnchor, fCaret));
}

void BTextView::Delete(int32 start, int32 finish)
{
	start = Clamp(start);
	finish = Clamp(finish);
	if (start > finish)
		std::swap(start, finish);
	if (start < finish)
		Replace(start, finish, "", 0);
}

void BTextView::Replace(int32 start, int32 finish, const char* text, int32 length)
{
	int32 delta = length - (finish - start);
	auto map = [start, finish, delta](int32 offset) {
		if (offset < start)
			return offset;
		return offset >= finish ? offset + delta : start;
	};
	fAnchor = map(fAnchor);
	fCaret = map(fCaret);
	fHighlightStart = map(fHighlightStart);
	fHighlightEnd = map(fHighlightEnd);
	fText.replace(size_t(start), size_t(finish - start), text, size_t(length));
	fGoalX = -1;
	Reflow(start, finish - start, length);
	UpdateScrollBars();
}

// Selection

void BTextView::Select(int32 start, int32 finish)
{
	start = Clamp(start);
	finish = Clamp(finish);
	if (start > finish)
		std::swap(start, finish);
	InvalidateRange(std::min(fAnchor, fCaret), std::max(fAnchor, fCaret));
	fAnchor = start;
	fCaret = finish;
	fGoalX = -1;
	InvalidateRange(start, finish);
}

void BTextView::GetSelection(int32* start, int32* finish) const
{
	if (start != nullptr)
		*start = std::min(fAnchor, fCaret);
	if (finish != nullptr)
		*finish = std::max(fAnchor, fCaret);
}

void BTextView::SelectAll()
{
	Select(0, TextLength());
}

void BTextView::SetHighlight(int32 start, int32 finish)
{
	start = Clamp(start);
	finish = Clamp(finish);
	if (start > finish)
		std::swap(start, finish);
	InvalidateRange(fHighlightStart, fHighlightEnd);
	fHighlightStart = start;
	fHighlightEnd = finish;
	InvalidateRange(start, finish);
}

void BTextView::GetHighlight(int32* start, int32* finish) const
{
	if (start != nullptr)
		*start = fHighlightStart;
	if (finish != nullptr)
		*finish = fHighlightEnd;
}

void BTextView::Highlight(int32 start, int32 finish)
{
	start = Clamp(start);
	finish = Clamp(finish);
	if (start >= finish)
		return;
	drawing_mode mode = DrawingMode();
	for (int32 line = LineAt(start); line <= LineAt(finish) && line < CountLines(); line++) {
		int32 a = std::max(start, fLines[size_t(line)]);
		int32 end = LineEnd(line);
		float left = XOf(a);
		float right = finish > end ? fTextRect.right : XOf(std::min(finish, end)) - 1;
		if (right >= left)
			InvertRect(BRect(left, LineTop(line), right, LineTop(line) + fLineHeight - 1));
	}
	SetDrawingMode(mode);
}

// Offsets

int32 BTextView::Clamp(int32 offset) const
{
	offset = std::clamp(offset, int32(0), TextLength());
	// A character has at most three continuation bytes.
	for (int i = 0; i < 3 && offset > 0 && offset < TextLength() && IsContinuation(uint8(fText[size_t(offset)])); i++)
		offset--;
	return offset;
}

int32 BTextView::NextCharacter(int32 offset) const
{
	if (offset >= TextLength())
		return TextLength();
	offset++;
	for (int i = 0; i < 3 && offset < TextLength() && IsContinuation(uint8(fText[size_t(offset)])); i++)
		offset++;
	return offset;
}

int32 BTextView::PreviousCharacter(int32 offset) const
{
	if (offset <= 0)
		return 0;
	return Clamp(offset - 1);
}

bool BTextView::IsWordByte(int32 offset) const
{
	if (offset < 0 || offset >= TextLength())
		return false;
	uint8 byte = uint8(fText[size_t(offset)]);
	return byte >= 0x80 || isalnum(byte) != 0;
}

int32 BTextView::NextWordEnd(int32 offset) const
{
	while (offset < TextLength() && !IsWordByte(offset))
		offset++;
	while (offset < TextLength() && IsWordByte(offset))
		offset++;
	return offset;
}

int32 BTextView::PreviousWordStart(int32 offset) const
{
	while (offset > 0 && !IsWordByte(offset - 1))
		offset--;
	while (offset > 0 && IsWordByte(offset - 1))
		offset--;
	return Clamp(offset);
}

void BTextView::WordAround(int32 offset, int32* start, int32* finish) const
{
	offset = Clamp(offset);
	if (!IsWordByte(offset) && offset > 0 && IsWordByte(offset - 1))
		offset--; // just after a word: that word
	if (IsWordByte(offset)) {
		int32 a = offset;
		int32 b = offset;
		while (a > 0 && IsWordByte(a - 1))
			a--;
		while (b < TextLength() && IsWordByte(b))
			b++;
		*start = a;
		*finish = b;
		return;
	}
	*start = offset;
	*finish = NextCharacter(offset);
}

// Layout

void BTextView::Relayout()
{
	GetFont(&fLayoutFont);
	font_height fh;
	fLayoutFont.GetHeight(&fh);
	fLineHeight = std::max(1.0f, std::ceil(fh.ascent + fh.descent + fh.leading));
	fAscent = std::ceil(fh.ascent);
	fLines.clear();
	WrapParagraphs(0, TextLength(), &fLines);
}

void BTextView::WrapParagraphs(int32 from, int32 to, std::vector<int32>* starts) const
{
	float width = fWordWrap ? fTextRect.Width() : 0;
	int32 a = from;
	for (;;) {
		size_t newline = fText.find('\n', size_t(a));
		int32 b = newline == std::string::npos || int32(newline) >= to ? to : int32(newline);
		if (width > 0 && b > a) {
			for (int32 start : TextEngine::WrapLines(fLayoutFont, fText.data() + a, b - a, width))
				starts->push_back(a + start);
		} else {
			starts->push_back(a);
		}
		if (b >= to)
			break;
		a = b + 1;
	}
}

void BTextView::Reflow(int32 start, int32 removed, int32 inserted)
{
	int32 delta = inserted - removed;
	// The paragraphs from the one that held `start` to the one that holds
	// the end of the new text; the text after them only moved.
	size_t before = start > 0 ? fText.rfind('\n', size_t(start - 1)) : std::string::npos;
	int32 paragraphStart = before == std::string::npos ? 0 : int32(before) + 1;
	size_t after = fText.find('\n', size_t(start + inserted));
	int32 paragraphEnd = after == std::string::npos ? TextLength() : int32(after);
	int32 oldEnd = paragraphEnd - delta;

	auto first = std::lower_bound(fLines.begin(), fLines.end(), paragraphStart);
	auto last = std::upper_bound(first, fLines.end(), oldEnd);
	size_t firstLine = size_t(first - fLines.begin());
	size_t oldCount = size_t(last - first);
	for (auto it = last; it != fLines.end(); ++it)
		*it += delta;
	std::vector<int32> starts;
	WrapParagraphs(paragraphStart, paragraphEnd, &starts);
	fLines.erase(first, last);
	fLines.insert(fLines.begin() + ptrdiff_t(firstLine), starts.begin(), starts.end());

	// Lines below moved when the paragraphs changed their number of lines.
	int32 lastLine = starts.size() == oldCount ? int32(firstLine + starts.size()) - 1 : CountLines() - 1;
	InvalidateLines(int32(firstLine), lastLine);
}

int32 BTextView::LineEnd(int32 line) const
{
	int32 start = fLines[size_t(line)];
	int32 next = size_t(line + 1) < fLines.size() ? fLines[size_t(line + 1)] : TextLength();
	if (next > start && fText[size_t(next - 1)] == '\n')
		next--;
	return next;
}

int32 BTextView::LineAt(int32 offset) const
{
	auto it = std::upper_bound(fLines.begin(), fLines.end(), offset);
	return std::max(int32(0), int32(it - fLines.begin()) - 1);
}

int32 BTextView::LineAt(BPoint point) const
{
	int32 line = int32(std::floor((point.y - fTextRect.top) / fLineHeight));
	return std::clamp(line, int32(0), CountLines() - 1);
}

int32 BTextView::OffsetAt(int32 line) const
{
	if (line < 0)
		return 0;
	if (line >= CountLines())
		return TextLength();
	return fLines[size_t(line)];
}

int32 BTextView::OffsetAt(BPoint point) const
{
	if (point.y >= LineTop(CountLines()))
		return TextLength();
	if (point.y < fTextRect.top)
		return 0;
	int32 line = LineAt(point);
	int32 start = fLines[size_t(line)];
	int32 end = LineEnd(line);
	return start + TextEngine::XToOffset(fLayoutFont, fText.data() + start, end - start, point.x - fTextRect.left);
}

float BTextView::XOf(int32 offset) const
{
	int32 line = LineAt(offset);
	int32 start = fLines[size_t(line)];
	int32 end = LineEnd(line);
	return fTextRect.left
		+ TextEngine::OffsetToX(fLayoutFont, fText.data() + start, end - start, std::min(offset, end) - start);
}

BPoint BTextView::PointAt(int32 offset, float* height) const
{
	offset = Clamp(offset);
	if (height != nullptr)
		*height = fLineHeight;
	return BPoint(XOf(offset), LineTop(LineAt(offset)));
}

float BTextView::LineHeight(int32) const
{
	return fLineHeight;
}

float BTextView::TextHeight(int32 startLine, int32 endLine) const
{
	startLine = std::clamp(startLine, int32(0), CountLines() - 1);
	endLine = std::clamp(endLine, startLine, CountLines() - 1);
	return float(endLine - startLine + 1) * fLineHeight;
}

void BTextView::InvalidateLines(int32 fromLine, int32 toLine)
{
	BRect bounds = Bounds();
	float top = fromLine <= 0 ? bounds.top : LineTop(fromLine);
	float bottom = toLine >= CountLines() - 1 ? bounds.bottom : LineTop(toLine + 1) - 1;
	Invalidate(BRect(bounds.left, std::max(top, bounds.top), bounds.right, std::min(bottom, bounds.bottom)));
}

void BTextView::InvalidateRange(int32 start, int32 finish)
{
	InvalidateLines(LineAt(start), LineAt(finish));
}

void BTextView::UpdateScrollBars()
{
	BScrollBar* bar = ScrollBar(B_VERTICAL);
	if (bar == nullptr)
		return;
	float content = LineTop(CountLines()) + std::max(0.0f, fTextRect.top);
	float visible = Bounds().Height() + 1;
	bar->SetRange(0, std::max(0.0f, std::ceil(content - visible)));
	bar->SetProportion(content > 0 ? std::min(1.0f, visible / content) : 1);
	bar->SetSteps(fLineHeight, std::max(fLineHeight, visible - fLineHeight));
}

// Scrolling

void BTextView::ScrollToOffset(int32 offset)
{
	offset = Clamp(offset);
	BRect bounds = Bounds();
	int32 line = LineAt(offset);
	float top = LineTop(line);
	float bottom = top + fLineHeight - 1;
	BPoint origin = bounds.LeftTop();
	if (top < bounds.top)
		origin.y = line == 0 ? 0 : top;
	else if (bottom > bounds.bottom)
		origin.y = std::ceil(bottom - bounds.Height());
	if (!fWordWrap) {
		float x = XOf(offset);
		if (x < bounds.left)
			origin.x = std::max(0.0f, x - fTextRect.left);
		else if (x > bounds.right)
			origin.x = std::ceil(x - bounds.Width() + fTextRect.left);
	}
	ScrollTo(origin);
}

void BTextView::ScrollToSelection()
{
	ScrollToOffset(std::min(fAnchor, fCaret));
}

// Behaviour

void BTextView::MakeEditable(bool editable)
{
	if (editable == fEditable)
		return;
	fEditable = editable;
	Invalidate();
}

void BTextView::MakeSelectable(bool selectable)
{
	if (selectable == fSelectable)
		return;
	fSelectable = selectable;
	Invalidate();
}

void BTextView::SetWordWrap(bool wrap)
{
	if (wrap == fWordWrap)
		return;
	fWordWrap = wrap;
	Relayout();
	Invalidate();
	UpdateScrollBars();
}

void BTextView::SetTextRect(BRect rect)
{
	fTextRect = rect;
	Relayout();
	Invalidate();
	UpdateScrollBars();
}

void BTextView::MakeFocus(bool focus)
{
	if (focus != IsFocus())
		Invalidate();
	BView::MakeFocus(focus);
}

void BTextView::WindowActivated(bool)
{
	if (IsFocus())
		Invalidate();
}

void BTextView::FrameResized(float width, float)
{
	// The text rectangle keeps its distance to the right edge.
	float dw = width - fLastWidth;
	fLastWidth = width;
	if (dw != 0 && fTextRect.IsValid() && fTextRect.Width() + dw >= 0) {
		fTextRect.right += dw;
		if (fWordWrap)
			Relayout();
	}
	Invalidate();
	UpdateScrollBars();
}

// Drawing

void BTextView::FillRange(int32 line, int32 start, int32 finish, rgb_color color)
{
	int32 lineStart = fLines[size_t(line)];
	int32 end = LineEnd(line);
	if (finish <= start || finish < lineStart || start > end || (finish == lineStart && line > 0))
		return;
	float left = XOf(std::max(start, lineStart));
	// A range that goes on past the line's end fills to the right edge.
	float right = finish > end ? fTextRect.right : XOf(finish) - 1;
	if (right < left)
		return;
	SetHighColor(color);
	FillRect(BRect(left, LineTop(line), right, LineTop(line) + fLineHeight - 1));
}

void BTextView::Draw(BRect updateRect)
{
	BFont font;
	GetFont(&font);
	if (font != fLayoutFont) {
		Relayout();
		UpdateScrollBars();
	}
	int32 start = std::min(fAnchor, fCaret);
	int32 finish = std::max(fAnchor, fCaret);
	bool showSelection = IsFocus() && start < finish;
	int32 first = LineAt(BPoint(0, updateRect.top));
	int32 last = LineAt(BPoint(0, updateRect.bottom));
	for (int32 line = first; line <= last; line++) {
		FillRange(line, fHighlightStart, fHighlightEnd, kBackgroundHighlight);
		if (showSelection)
			FillRange(line, start, finish, kSelection);
		int32 lineStart = fLines[size_t(line)];
		int32 end = LineEnd(line);
		if (end > lineStart) {
			SetHighColor(kText);
			DrawString(fText.data() + lineStart, end - lineStart, BPoint(fTextRect.left, LineTop(line) + fAscent - 1));
		}
	}
	bool active = Window() != nullptr && Window()->IsActive();
	if (IsFocus() && fEditable && active && start == finish) {
		BPoint caret = PointAt(fCaret);
		SetHighColor(kText);
		StrokeLine(caret, caret + BPoint(0, fLineHeight - 1));
	}
}

// The mouse

void BTextView::MouseDown(BPoint where)
{
	if (!fSelectable)
		return;
	if (!IsFocus())
		MakeFocus(true);
	int32 clicks = 1;
	int32 modifiers = 0;
	if (BMessage* message = Window() != nullptr ? Window()->CurrentMessage() : nullptr) {
		message->FindInt32("clicks", &clicks);
		message->FindInt32("modifiers", &modifiers);
	}
	int32 offset = OffsetAt(where);
	fTracking = true;
	if (clicks >= 3) {
		int32 line = LineAt(where);
		fTrackUnit = kByLine;
		fTrackStart = OffsetAt(line);
		fTrackEnd = OffsetAt(line + 1);
		Select(fTrackStart, fTrackEnd);
	} else if (clicks == 2) {
		fTrackUnit = kByWord;
		WordAround(offset, &fTrackStart, &fTrackEnd);
		Select(fTrackStart, fTrackEnd);
	} else if ((uint32(modifiers) & B_SHIFT_KEY) != 0) {
		fTrackUnit = kByCharacter;
		fTrackStart = fTrackEnd = fAnchor;
		MoveCaret(offset, true);
	} else {
		fTrackUnit = kByCharacter;
		fTrackStart = fTrackEnd = offset;
		Select(offset, offset);
	}
}

void BTextView::TrackTo(BPoint where)
{
	int32 offset = OffsetAt(where);
	int32 unitStart = offset;
	int32 unitEnd = offset;
	if (fTrackUnit == kByWord) {
		WordAround(offset, &unitStart, &unitEnd);
	} else if (fTrackUnit == kByLine) {
		int32 line = LineAt(where);
		unitStart = OffsetAt(line);
		unitEnd = OffsetAt(line + 1);
	}
	int32 oldStart = std::min(fAnchor, fCaret);
	int32 oldEnd = std::max(fAnchor, fCaret);
	if (unitStart < fTrackStart) {
		fAnchor = fTrackEnd;
		fCaret = unitStart;
	} else {
		fAnchor = fTrackStart;
		fCaret = std::max(unitEnd, fTrackEnd);
	}
	InvalidateRange(std::min(oldStart, std::min(fAnchor, fCaret)), std::max(oldEnd, std::max(fAnchor, fCaret)));
	ScrollToOffset(fCaret);
}

void BTextView::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (fTracking)
		TrackTo(where);
}

void BTextView::MouseUp(BPoint)
{
	fTracking = false;
}

// Keys

void BTextView::MoveCaret(int32 offset, bool extend)
{
	offset = Clamp(offset);
	int32 oldStart = std::min(fAnchor, fCaret);
	int32 oldEnd = std::max(fAnchor, fCaret);
	fCaret = offset;
	if (!extend)
		fAnchor = offset;
	InvalidateRange(std::min(oldStart, offset), std::max(oldEnd, offset));
	ScrollToOffset(fCaret);
}

void BTextView::HandleMoveKey(char key, bool shift, bool control)
{
	int32 start = std::min(fAnchor, fCaret);
	int32 finish = std::max(fAnchor, fCaret);
	int32 target = fCaret;
	float goal = -1;
	int32 lines = 0;
	switch (key) {
	case B_LEFT_ARROW:
		if (!shift && start != finish)
			target = start;
		else
			target = control ? PreviousWordStart(fCaret) : PreviousCharacter(fCaret);
		break;
	case B_RIGHT_ARROW:
		if (!shift && start != finish)
			target = finish;
		else
			target = control ? NextWordEnd(fCaret) : NextCharacter(fCaret);
		break;
	case B_UP_ARROW:
		lines = -1;
		break;
	case B_DOWN_ARROW:
		lines = 1;
		break;
	case B_PAGE_UP:
	case B_PAGE_DOWN: {
		int32 page = std::max(int32(1), int32((Bounds().Height() + 1) / fLineHeight) - 1);
		lines = key == B_PAGE_UP ? -page : page;
		break;
	}
	case B_HOME:
		target = control ? 0 : fLines[size_t(LineAt(fCaret))];
		break;
	case B_END:
		target = control ? TextLength() : LineEnd(LineAt(fCaret));
		break;
	default:
		return;
	}
	if (lines != 0) {
		goal = fGoalX >= 0 ? fGoalX : XOf(fCaret);
		int32 line = LineAt(fCaret) + lines;
		if (line < 0)
			target = 0;
		else if (line >= CountLines())
			target = TextLength();
		else
			target = OffsetAt(BPoint(goal, LineTop(line)));
	}
	MoveCaret(target, shift);
	fGoalX = goal;
}

void BTextView::HandleEditKey(const char* bytes, int32 numBytes, bool control)
{
	int32 start = std::min(fAnchor, fCaret);
	int32 finish = std::max(fAnchor, fCaret);
	switch (bytes[0]) {
	case B_BACKSPACE:
		if (start == finish)
			start = control ? PreviousWordStart(start) : PreviousCharacter(start);
		Delete(start, finish);
		break;
	case B_DELETE:
		if (start == finish)
			finish = control ? NextWordEnd(finish) : NextCharacter(finish);
		Delete(start, finish);
		break;
	case B_ENTER:
		Replace(start, finish, "\n", 1);
		break;
	case B_TAB:
		Replace(start, finish, "\t", 1);
		break;
	default:
		// Other control codes (Escape, Insert, the function keys) type nothing.
		if (numBytes == 1 && (uint8(bytes[0]) < 0x20 || bytes[0] == 0x7f))
			return;
		Replace(start, finish, bytes, numBytes);
		break;
	}
	fAnchor = fCaret;
	ScrollToOffset(fCaret);
}

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes < 1)
		return;
	int32 modifiers = 0;
	if (BMessage* message = Window() != nullptr ? Window()->CurrentMessage() : nullptr)
		message->FindInt32("modifiers", &modifiers);
	bool shift = (uint32(modifiers) & B_SHIFT_KEY) != 0;
	bool control = (uint32(modifiers) & B_CONTROL_KEY) != 0;
	bool command = (uint32(modifiers) & B_COMMAND_KEY) != 0;
	if (!fSelectable && !fEditable) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	if (numBytes == 1) {
		switch (bytes[0]) {
		case B_LEFT_ARROW:
		case B_RIGHT_ARROW:
		case B_UP_ARROW:
		case B_DOWN_ARROW:
		case B_PAGE_UP:
		case B_PAGE_DOWN:
		case B_HOME:
		case B_END:
			HandleMoveKey(bytes[0], shift, control);
			return;
		default:
			break;
		}
	}
	if (command && numBytes == 1 && bytes[0] != B_BACKSPACE && bytes[0] != B_DELETE) {
		switch (tolower(uint8(bytes[0]))) {
		case 'a':
			SelectAll();
			break;
		case 'c':
			Copy();
			break;
		case 'x':
			Cut();
			break;
		case 'v':
			Paste();
			break;
		default:
			break;
		}
		return;
	}
	if (!fEditable) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	HandleEditKey(bytes, numBytes, control);
}

// Editing commands

void BTextView::Cut()
{
	if (!fEditable)
		return;
	Copy();
	Delete();
	fAnchor = fCaret;
	ScrollToOffset(fCaret);
}

void BTextView::Copy()
{
	int32 start = std::min(fAnchor, fCaret);
	int32 finish = std::max(fAnchor, fCaret);
	if (start == finish)
		return;
	BClipboard clipboard("system");
	if (!clipboard.Lock())
		return;
	clipboard.Clear();
	clipboard.Data()->AddData("text/plain", B_MIME_TYPE, fText.data() + start, finish - start, false);
	clipboard.Commit();
	clipboard.Unlock();
}

void BTextView::Paste()
{
	if (!fEditable)
		return;
	std::string text;
	BClipboard clipboard("system");
	if (!clipboard.Lock())
		return;
	const void* data = nullptr;
	ssize_t length = 0;
	if (clipboard.Data()->FindData("text/plain", B_MIME_TYPE, &data, &length) == B_OK && length > 0)
		text.assign(static_cast<const char*>(data), size_t(length));
	clipboard.Unlock();
	// A text stops at its first NUL byte.
	text.resize(strnlen(text.data(), text.size()));
	int32 start = std::min(fAnchor, fCaret);
	int32 finish = std::max(fAnchor, fCaret);
	if (text.empty() && start == finish)
		return;
	Replace(start, finish, text.data(), int32(text.size()));
	fAnchor = fCaret;
	ScrollToOffset(fCaret);
}

// Messages and scripting

void BTextView::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case B_CUT:
		Cut();
		return;
	case B_COPY:
		Copy();
		return;
	case B_PASTE:
		Paste();
		return;
	case B_SELECT_ALL:
		SelectAll();
		return;
	case B_GET_PROPERTY:
	case B_SET_PROPERTY:
		if (HandleScripting(message))
			return;
		break;
	default:
		break;
	}
	BView::MessageReceived(message);
}

BHandler* BTextView::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 what,
	const char* property)
{
	if (property != nullptr
		&& (strcmp(property, "Text") == 0 || strcmp(property, "Size") == 0
			|| strcmp(property, "BackgroundHilite") == 0))
		return this;
	return BView::ResolveSpecifier(message, index, specifier, what, property);
}

bool BTextView::RangeOf(const BMessage& specifier, int32 what, int32* start, int32* length) const
{
	int32 index = 0;
	int32 range = 1;
	if (what != B_DIRECT_SPECIFIER && specifier.FindInt32("index", &index) != B_OK)
		return false;
	if ((what == B_RANGE_SPECIFIER || what == B_REVERSE_RANGE_SPECIFIER)
		&& specifier.FindInt32("range", &range) != B_OK)
		return false;
	int64 from;
	switch (what) {
	case B_DIRECT_SPECIFIER:
		from = 0;
		range = TextLength();
		break;
	case B_INDEX_SPECIFIER:
	case B_RANGE_SPECIFIER:
		from = index;
		break;
	case B_REVERSE_INDEX_SPECIFIER:
	case B_REVERSE_RANGE_SPECIFIER:
		from = int64(TextLength()) - index;
		break;
	default:
		return false;
	}
	if (from < 0 || from > TextLength() || range < 0)
		return false;
	*start = int32(from);
	*length = range;
	return true;
}

bool BTextView::HandleScripting(BMessage* message)
{
	int32 index = 0;
	int32 what = 0;
	const char* property = nullptr;
	BMessage specifier;
	if (message->GetCurrentSpecifier(&index, &specifier, &what, &property) != B_OK || property == nullptr)
		return false;
	bool get = message->what == B_GET_PROPERTY;
	BMessage reply(B_REPLY);
	status_t error = B_OK;
	int32 start = 0;
	int32 length = 0;
	bool inRange = RangeOf(specifier, what, &start, &length);
	bool wholeRange = inRange && int64(start) + length <= TextLength();
	if (strcmp(property, "Size") == 0 && get) {
		reply.AddInt32("result", TextLength());
	} else if (strcmp(property, "Text") == 0) {
		std::string data;
		bool inserting = !get && message->FindString("data", &data) == B_OK;
		if (!(inserting ? inRange : wholeRange)) {
			error = B_BAD_INDEX;
		} else if (get) {
			reply.AddString("result", fText.substr(size_t(start), size_t(length)));
		} else if (inserting) {
			Insert(start, data.data(), int32(data.size()));
		} else {
			Delete(start, start + length);
		}
	} else if (strcmp(property, "BackgroundHilite") == 0 && !get) {
		bool on = false;
		if (message->FindBool("data", &on) != B_OK)
			error = B_BAD_VALUE;
		else if (!on)
			SetHighlight(0, 0);
		else if (!wholeRange)
			error = B_BAD_INDEX;
		else
			SetHighlight(start, start + length);
	} else {
		return false;
	}
	reply.AddInt32("error", error);
	message->SendReply(&reply);
	return true;
}
