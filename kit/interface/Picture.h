#pragma once

// BPicture: recorded drawing. A view records into a picture between
// BeginPicture and EndPicture; DrawPicture plays it back at an offset.
// Each recorded call keeps the colour, pen size and font it was drawn with,
// so a picture looks the same in any view. A pattern other than
// B_SOLID_LOW is recorded as the high colour.
//
// A picture archives into a message ("class" "BPicture", "_data" raw bytes
// in the layout described in Picture.cpp) and is rebuilt from one; the
// program's logo resource is such an archive. Rebuilding checks every byte.

#include <string>

#include "kit/interface/GraphicsDefs.h"
#include "kit/interface/Rect.h"

class BFont;
class BMessage;
class BView;

class BPicture {
public:
	BPicture();
	// Rebuilds an archived picture; InitCheck says whether it was one.
	explicit BPicture(const BMessage* archive);
	BPicture(const BPicture& other) = default;
	BPicture& operator=(const BPicture& other) = default;
	virtual ~BPicture();

	status_t InitCheck() const { return fInit; }
	status_t Archive(BMessage* archive, bool deep = true) const;
	// A new picture from an archive, or null when the archive is not a
	// valid picture.
	static BPicture* Instantiate(const BMessage* archive);

	bool IsEmpty() const { return fData.empty(); }
	int32 CountOps() const;

private:
	friend class BView;

	enum Op : uint8 {
		kStrokeLine = 1,
		kStrokeRect,
		kFillRect,
		kStrokeEllipse,
		kFillEllipse,
		kInvertRect,
		kDrawString,
		kStrokeRoundRect,
		kFillRoundRect,
	};

	// Called by BView while recording.
	void RecordShape(Op op, rgb_color color, float penSize, BRect rect, float xRadius = 0, float yRadius = 0);
	void RecordLine(rgb_color color, float penSize, BPoint start, BPoint end);
	void RecordInvert(BRect rect);
	void RecordString(rgb_color color, const BFont& font, BPoint baseline, const char* text, int32 length);

	// Plays the picture into `view` at `where`; false when the data is
	// damaged (nothing past the damage is drawn). A null view only checks.
	bool Play(BView* view, BPoint where) const;

	void PutFloat(float value);
	void PutColor(rgb_color color);
	void PutRect(BRect rect);

	std::string fData;
	status_t fInit = B_OK;
};
