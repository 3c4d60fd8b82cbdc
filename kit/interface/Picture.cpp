// Layout of a picture's data (the "_data" field of its archive). A sequence
// of records, each an op byte followed by its operands; numbers are
// big-endian, floats are IEEE 754 single precision sent as their 32 bits.
//
//   colour = red, green, blue, alpha: 4 bytes
//   rect   = left, top, right, bottom: 4 floats
//
//   1 stroke line        colour, pen size, x0, y0, x1, y1 (floats)
//   2 stroke rect        colour, pen size, rect
//   3 fill rect          colour, rect
//   4 stroke ellipse     colour, pen size, rect
//   5 fill ellipse       colour, rect
//   6 invert rect        rect
//   7 draw string        colour, font size (float), face (uint16), x, y
//                        (floats, the baseline), length (uint16), length
//                        bytes of UTF-8
//   8 stroke round rect  colour, pen size, rect, x radius, y radius
//   9 fill round rect    colour, rect, x radius, y radius
//
// Readers check every record against the end of the data; an unknown op or
// a record cut short makes the whole picture invalid.

#include "kit/interface/Picture.h"

#include <cmath>
#include <cstring>

#include "kit/app/Message.h"
#include "kit/interface/Font.h"
#include "kit/interface/View.h"
#include "kit/support/ByteOrder.h"

namespace {

constexpr const char* kClassName = "BPicture";
constexpr const char* kDataField = "_data";
// Keeps a damaged or hostile picture from asking for absurd drawing.
constexpr float kCoordinateLimit = 1e6f;

class Reader {
public:
	Reader(const std::string& data) : fData(data) {}
	bool AtEnd() const { return fPos == fData.size(); }
	bool Ok() const { return fOk; }

	uint8 Byte()
	{
		if (!Need(1))
			return 0;
		return uint8(fData[fPos++]);
	}
	uint16 Uint16()
	{
		if (!Need(2))
			return 0;
		uint16 value = uint16(uint8(fData[fPos]) << 8 | uint8(fData[fPos + 1]));
		fPos += 2;
		return value;
	}
	float Float()
	{
		if (!Need(4))
			return 0;
		uint32 bits;
		memcpy(&bits, fData.data() + fPos, 4);
		fPos += 4;
		bits = B_BENDIAN_TO_HOST_INT32(bits);
		float value;
		memcpy(&value, &bits, 4);
		if (!std::isfinite(value) || std::fabs(value) > kCoordinateLimit)
			fOk = false;
		return fOk ? value : 0;
	}
	rgb_color Color()
	{
		rgb_color c;
		c.red = Byte();
		c.green = Byte();
		c.blue = Byte();
		c.alpha = Byte();
		return c;
	}
	BRect Rect()
	{
		float l = Float();
		float t = Float();
		float r = Float();
		float b = Float();
		return BRect(l, t, r, b);
	}
	const char* Bytes(size_t length)
	{
		if (!Need(length))
			return nullptr;
		const char* p = fData.data() + fPos;
		fPos += length;
		return p;
	}
	void Fail() { fOk = false; }

private:
	bool Need(size_t n)
	{
		if (!fOk || fData.size() - fPos < n) {
			fOk = false;
			return false;
		}
		return true;
	}

	const std::string& fData;
	size_t fPos = 0;
	bool fOk = true;
};

} // namespace

BPicture::BPicture() = default;

BPicture::BPicture(const BMessage* archive)
{
	const void* data = nullptr;
	ssize_t size = 0;
	const char* className = nullptr;
	if (archive == nullptr || archive->FindString("class", &className) != B_OK || strcmp(className, kClassName) != 0
		|| archive->FindData(kDataField, B_RAW_TYPE, &data, &size) != B_OK || size < 0) {
		fInit = B_BAD_VALUE;
		return;
	}
	fData.assign(static_cast<const char*>(data), size_t(size));
	if (!Play(nullptr, B_ORIGIN)) {
		fData.clear();
		fInit = B_BAD_DATA;
	}
}

BPicture::~BPicture() = default;

status_t BPicture::Archive(BMessage* archive, bool) const
{
	if (archive == nullptr)
		return B_BAD_VALUE;
	status_t status = archive->AddString("class", kClassName);
	if (status == B_OK)
		status = archive->AddData(kDataField, B_RAW_TYPE, fData.data(), ssize_t(fData.size()), false);
	return status;
}

BPicture* BPicture::Instantiate(const BMessage* archive)
{
	BPicture* picture = new BPicture(archive);
	if (picture->InitCheck() != B_OK) {
		delete picture;
		return nullptr;
	}
	return picture;
}

int32 BPicture::CountOps() const
{
	// Counting walks the records as playing does.
	int32 count = 0;
	Reader in(fData);
	while (in.Ok() && !in.AtEnd()) {
		uint8 op = in.Byte();
		switch (op) {
		case kStrokeLine:
			in.Color();
			for (int i = 0; i < 5; i++)
				in.Float();
			break;
		case kStrokeRect:
		case kStrokeEllipse:
			in.Color();
			in.Float();
			in.Rect();
			break;
		case kFillRect:
		case kFillEllipse:
			in.Color();
			in.Rect();
			break;
		case kInvertRect:
			in.Rect();
			break;
		case kDrawString:
			in.Color();
			in.Float();
			in.Uint16();
			in.Float();
			in.Float();
			in.Bytes(in.Uint16());
			break;
		case kStrokeRoundRect:
			in.Color();
			in.Float();
			in.Rect();
			in.Float();
			in.Float();
			break;
		case kFillRoundRect:
			in.Color();
			in.Rect();
			in.Float();
			in.Float();
			break;
		default:
			in.Fail();
			break;
		}
		if (in.Ok())
			count++;
	}
	return count;
}

void BPicture::PutFloat(float value)
{
	uint32 bits;
	memcpy(&bits, &value, 4);
	bits = B_HOST_TO_BENDIAN_INT32(bits);
	fData.append(reinterpret_cast<const char*>(&bits), 4);
}

void BPicture::PutColor(rgb_color color)
{
	fData.push_back(char(color.red));
	fData.push_back(char(color.green));
	fData.push_back(char(color.blue));
	fData.push_back(char(color.alpha));
}

void BPicture::PutRect(BRect rect)
{
	PutFloat(rect.left);
	PutFloat(rect.top);
	PutFloat(rect.right);
	PutFloat(rect.bottom);
}

void BPicture::RecordShape(Op op, rgb_color color, float penSize, BRect rect, float xRadius, float yRadius)
{
	fData.push_back(char(op));
	PutColor(color);
	if (op == kStrokeRect || op == kStrokeEllipse || op == kStrokeRoundRect)
		PutFloat(penSize);
	PutRect(rect);
	if (op == kStrokeRoundRect || op == kFillRoundRect) {
		PutFloat(xRadius);
		PutFloat(yRadius);
	}
}

void BPicture::RecordLine(rgb_color color, float penSize, BPoint start, BPoint end)
{
	fData.push_back(char(kStrokeLine));
	PutColor(color);
	PutFloat(penSize);
	PutFloat(start.x);
	PutFloat(start.y);
	PutFloat(end.x);
	PutFloat(end.y);
}

void BPicture::RecordInvert(BRect rect)
{
	fData.push_back(char(kInvertRect));
	PutRect(rect);
}

void BPicture::RecordString(rgb_color color, const BFont& font, BPoint baseline, const char* text, int32 length)
{
	if (length > 0xffff)
		length = 0xffff;
	fData.push_back(char(kDrawString));
	PutColor(color);
	PutFloat(font.Size());
	fData.push_back(char(font.Face() >> 8));
	fData.push_back(char(font.Face() & 0xff));
	PutFloat(baseline.x);
	PutFloat(baseline.y);
	fData.push_back(char(length >> 8));
	fData.push_back(char(length & 0xff));
	fData.append(text, size_t(length));
}

bool BPicture::Play(BView* view, BPoint where) const
{
	Reader in(fData);
	while (in.Ok() && !in.AtEnd()) {
		uint8 op = in.Byte();
		rgb_color color = {0, 0, 0, 255};
		float pen = 1;
		BRect rect;
		float rx = 0;
		float ry = 0;
		switch (op) {
		case kStrokeLine: {
			color = in.Color();
			pen = in.Float();
			float x0 = in.Float();
			float y0 = in.Float();
			float x1 = in.Float();
			float y1 = in.Float();
			if (in.Ok() && view != nullptr) {
				view->SetHighColor(color);
				view->SetPenSize(pen);
				view->StrokeLine(BPoint(x0, y0) + where, BPoint(x1, y1) + where);
			}
			break;
		}
		case kStrokeRect:
		case kStrokeEllipse:
		case kStrokeRoundRect:
		case kFillRect:
		case kFillEllipse:
		case kFillRoundRect:
			color = in.Color();
			if (op == kStrokeRect || op == kStrokeEllipse || op == kStrokeRoundRect)
				pen = in.Float();
			rect = in.Rect();
			if (op == kStrokeRoundRect || op == kFillRoundRect) {
				rx = in.Float();
				ry = in.Float();
			}
			if (in.Ok() && view != nullptr) {
				rect.OffsetBy(where);
				view->SetHighColor(color);
				view->SetPenSize(pen);
				if (op == kStrokeRect)
					view->StrokeRect(rect);
				else if (op == kStrokeEllipse)
					view->StrokeEllipse(rect);
				else if (op == kStrokeRoundRect)
					view->StrokeRoundRect(rect, rx, ry);
				else if (op == kFillRect)
					view->FillRect(rect);
				else if (op == kFillEllipse)
					view->FillEllipse(rect);
				else
					view->FillRoundRect(rect, rx, ry);
			}
			break;
		case kInvertRect:
			rect = in.Rect();
			if (in.Ok() && view != nullptr)
				view->InvertRect(rect.OffsetByCopy(where));
			break;
		case kDrawString: {
			color = in.Color();
			float size = in.Float();
			uint16 face = in.Uint16();
			float x = in.Float();
			float y = in.Float();
			uint16 length = in.Uint16();
			const char* text = in.Bytes(length);
			if (in.Ok() && (size <= 0 || size > 1000))
				in.Fail();
			if (in.Ok() && view != nullptr) {
				BFont font;
				font.SetSize(size);
				font.SetFace(face);
				view->SetFont(&font);
				view->SetHighColor(color);
				view->DrawString(text, length, BPoint(x, y) + where);
			}
			break;
		}
		default:
			in.Fail();
			break;
		}
	}
	return in.Ok();
}
