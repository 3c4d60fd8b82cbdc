#include "app/Logo.h"

#include <cstdio>
#include <vector>

#include "kit/interface/Picture.h"
#include "kit/interface/View.h"

namespace {

constexpr float kUnits = 256;

struct LogoShape {
	enum Kind { ROUND_RECT, RECT, ELLIPSE, LINE };
	Kind kind;
	// A rectangle's or an ellipse's box, or a line's two ends.
	float x1, y1, x2, y2;
	rgb_color color;
	// A round rectangle's corner radius, or a line's width.
	float size = 0;
};

constexpr rgb_color kBlue = {47, 109, 181, 255};
constexpr rgb_color kPaper = {250, 250, 247, 255};
constexpr rgb_color kInk = {154, 165, 177, 255};
constexpr rgb_color kRed = {217, 59, 59, 255};
constexpr rgb_color kGreen = {46, 164, 79, 255};
constexpr rgb_color kWhite = {255, 255, 255, 255};

const std::vector<LogoShape>& Shapes()
{
	static const std::vector<LogoShape> shapes = {
		{LogoShape::ROUND_RECT, 16, 16, 240, 240, kBlue, 44},
		{LogoShape::ROUND_RECT, 52, 34, 196, 222, kPaper, 10},
		// Lines of text, the last one a misspelled word with its red
		// wavy underline.
		{LogoShape::RECT, 72, 60, 176, 74, kInk},
		{LogoShape::RECT, 72, 90, 160, 104, kInk},
		{LogoShape::RECT, 72, 120, 176, 134, kInk},
		{LogoShape::RECT, 72, 150, 124, 164, kInk},
		{LogoShape::LINE, 72, 178, 80, 171, kRed, 5},
		{LogoShape::LINE, 80, 171, 88, 178, kRed, 5},
		{LogoShape::LINE, 88, 178, 96, 171, kRed, 5},
		{LogoShape::LINE, 96, 171, 104, 178, kRed, 5},
		{LogoShape::LINE, 104, 178, 112, 171, kRed, 5},
		{LogoShape::LINE, 112, 171, 120, 178, kRed, 5},
		{LogoShape::LINE, 120, 178, 126, 173, kRed, 5},
		// The badge and its check mark.
		{LogoShape::ELLIPSE, 132, 132, 236, 236, kGreen},
		{LogoShape::LINE, 156, 184, 174, 202, kWhite, 15},
		{LogoShape::LINE, 174, 202, 212, 162, kWhite, 15},
		{LogoShape::ELLIPSE, 166.5f, 194.5f, 181.5f, 209.5f, kWhite},
	};
	return shapes;
}

std::string SvgColor(rgb_color c)
{
	char text[16];
	snprintf(text, sizeof(text), "#%02x%02x%02x", c.red, c.green, c.blue);
	return text;
}

std::string Number(float value)
{
	char text[32];
	snprintf(text, sizeof(text), "%g", double(value));
	return text;
}

} // namespace

void DrawLogo(BView* view, BRect frame)
{
	const rgb_color high = view->HighColor();
	const float pen = view->PenSize();
	const float scale = (frame.Width() + 1) / kUnits;
	auto x = [&](float units) { return frame.left + units * scale; };
	auto y = [&](float units) { return frame.top + units * scale; };
	for (const LogoShape& shape : Shapes()) {
		view->SetHighColor(shape.color);
		// A rectangle names its last pixel: one unit of the box is one pixel
		// less at the right and bottom edges.
		BRect box(x(shape.x1), y(shape.y1), x(shape.x2) - 1, y(shape.y2) - 1);
		switch (shape.kind) {
			case LogoShape::ROUND_RECT:
				view->FillRoundRect(box, shape.size * scale, shape.size * scale);
				break;
			case LogoShape::RECT:
				view->FillRect(box);
				break;
			case LogoShape::ELLIPSE:
				view->FillEllipse(box);
				break;
			case LogoShape::LINE:
				view->SetPenSize(shape.size * scale);
				view->StrokeLine(BPoint(x(shape.x1), y(shape.y1)), BPoint(x(shape.x2), y(shape.y2)));
				break;
		}
	}
	view->SetHighColor(high);
	view->SetPenSize(pen);
}

BPicture* RecordLogoPicture(int size)
{
	// A view outside any window records without drawing.
	BView recorder(BRect(0, 0, size - 1, size - 1), "logo", 0, 0);
	recorder.BeginPicture(new BPicture);
	DrawLogo(&recorder, recorder.Bounds());
	return recorder.EndPicture();
}

std::string LogoSvg(int size)
{
	std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
		"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(size) + "\" height=\""
		+ std::to_string(size) + "\" viewBox=\"0 0 256 256\">\n";
	for (const LogoShape& s : Shapes()) {
		const std::string fill = SvgColor(s.color);
		switch (s.kind) {
			case LogoShape::ROUND_RECT:
			case LogoShape::RECT:
				svg += "  <rect x=\"" + Number(s.x1) + "\" y=\"" + Number(s.y1) + "\" width=\"" + Number(s.x2 - s.x1)
					+ "\" height=\"" + Number(s.y2 - s.y1) + "\" rx=\"" + Number(s.size) + "\" fill=\"" + fill
					+ "\"/>\n";
				break;
			case LogoShape::ELLIPSE:
				svg += "  <ellipse cx=\"" + Number((s.x1 + s.x2) / 2) + "\" cy=\"" + Number((s.y1 + s.y2) / 2)
					+ "\" rx=\"" + Number((s.x2 - s.x1) / 2) + "\" ry=\"" + Number((s.y2 - s.y1) / 2) + "\" fill=\""
					+ fill + "\"/>\n";
				break;
			case LogoShape::LINE:
				svg += "  <line x1=\"" + Number(s.x1) + "\" y1=\"" + Number(s.y1) + "\" x2=\"" + Number(s.x2)
					+ "\" y2=\"" + Number(s.y2) + "\" stroke=\"" + fill + "\" stroke-width=\"" + Number(s.size)
					+ "\"/>\n";
				break;
		}
	}
	return svg + "</svg>\n";
}
