#include "kit/interface/display/TextEngine.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <mutex>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIT_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KIT_LEAK_CHECKED 1
#endif

#ifdef KIT_LEAK_CHECKED
// fontconfig keeps the font lists it builds for the life of the process and
// never frees them; they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n";
}
#endif

namespace {

std::mutex sTextLock;
PangoContext* sContext = nullptr; // guarded by sTextLock

PangoContext* Context()
{
	if (sContext == nullptr) {
		// fontconfig's configuration is loaded here, on this thread, before
		// pango has a font map. Pango loads it on a thread of its own when
		// it finds none, while its matching threads and cairo load and use
		// the current one on theirs: two configurations loaded at once, and
		// the one that loses is freed under the threads that read its
		// patterns. Loaded first, there is one, and pango's load returns at
		// once.
		FcInit();
		PangoFontMap* map = pango_cairo_font_map_new();
		pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72.0);
		sContext = pango_font_map_create_context(map);
		g_object_unref(map);
		cairo_font_options_t* options = cairo_font_options_create();
		cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
		cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
		cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
		pango_cairo_context_set_font_options(sContext, options);
		cairo_font_options_destroy(options);
	}
	return sContext;
}

PangoFontDescription* Describe(const BFont& font)
{
	PangoFontDescription* desc = pango_font_description_new();
	pango_font_description_set_family(desc, font.Family());
	pango_font_description_set_weight(desc, (font.Face() & B_BOLD_FACE) != 0 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
	pango_font_description_set_style(desc, (font.Face() & B_ITALIC_FACE) != 0 ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
	pango_font_description_set_absolute_size(desc, font.Size() * PANGO_SCALE);
	return desc;
}

// A layout for one line of text; the caller holds sTextLock and unrefs it.
PangoLayout* MakeLayout(const BFont& font, const char* text, int32 length)
{
	PangoLayout* layout = pango_layout_new(Context());
	PangoFontDescription* desc = Describe(font);
	pango_layout_set_font_description(layout, desc);
	pango_font_description_free(desc);
	if (text == nullptr)
		text = "";
	if (length < 0)
		length = int32(strlen(text));
	pango_layout_set_text(layout, text, length);
	return layout;
}

} // namespace

namespace TextEngine {

float StringWidth(const BFont& font, const char* text, int32 length)
{
	std::lock_guard<std::mutex> lock(sTextLock);
	PangoLayout* layout = MakeLayout(font, text, length);
	int width = 0;
	pango_layout_get_pixel_size(layout, &width, nullptr);
	g_object_unref(layout);
	return float(width);
}

void GetHeight(const BFont& font, font_height* height)
{
	std::lock_guard<std::mutex> lock(sTextLock);
	// Asking pango for metrics is slow, and a program uses few fonts.
	static std::map<std::tuple<std::string, uint16, float>, font_height> sHeights; // guarded by sTextLock
	auto key = std::make_tuple(std::string(font.Family()), font.Face(), font.Size());
	auto known = sHeights.find(key);
	if (known != sHeights.end()) {
		*height = known->second;
		return;
	}
	PangoFontDescription* desc = Describe(font);
	PangoFontMetrics* metrics = pango_context_get_metrics(Context(), desc, nullptr);
	height->ascent = float(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
	height->descent = float(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
	height->leading = 0;
	pango_font_metrics_unref(metrics);
	pango_font_description_free(desc);
	sHeights.emplace(key, *height);
}

float DrawString(cairo_t* cr, const BFont& font, const char* text, int32 length, double x, double baseline)
{
	std::lock_guard<std::mutex> lock(sTextLock);
	PangoLayout* layout = MakeLayout(font, text, length);
	int width = 0;
	pango_layout_get_pixel_size(layout, &width, nullptr);
	double top = baseline - double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
	cairo_move_to(cr, x, top);
	pango_cairo_show_layout(cr, layout);
	g_object_unref(layout);
	return float(width);
}

std::vector<int32> WrapLines(const BFont& font, const char* text, int32 length, float width)
{
	std::vector<int32> starts{0};
	if (length <= 0 || width <= 0)
		return starts;
	std::lock_guard<std::mutex> lock(sTextLock);
	PangoLayout* layout = MakeLayout(font, text, length);
	pango_layout_set_width(layout, int(width * PANGO_SCALE));
	pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
	int count = pango_layout_get_line_count(layout);
	for (int i = 1; i < count; i++) {
		PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
		if (line != nullptr && line->start_index > starts.back() && line->start_index <= length)
			starts.push_back(line->start_index);
	}
	g_object_unref(layout);
	return starts;
}

float OffsetToX(const BFont& font, const char* text, int32 length, int32 offset)
{
	if (length <= 0 || offset <= 0)
		return 0;
	std::lock_guard<std::mutex> lock(sTextLock);
	PangoLayout* layout = MakeLayout(font, text, length);
	float x;
	if (offset >= length) {
		int width = 0;
		pango_layout_get_pixel_size(layout, &width, nullptr);
		x = float(width);
	} else {
		PangoRectangle pos;
		pango_layout_index_to_pos(layout, offset, &pos);
		x = float(pos.x) / PANGO_SCALE;
	}
	g_object_unref(layout);
	return x;
}

int32 XToOffset(const BFont& font, const char* text, int32 length, float x)
{
	if (length <= 0 || x <= 0)
		return 0;
	std::lock_guard<std::mutex> lock(sTextLock);
	PangoLayout* layout = MakeLayout(font, text, length);
	int index = 0;
	int trailing = 0;
	pango_layout_xy_to_index(layout, int(x * PANGO_SCALE), 0, &index, &trailing);
	// `trailing` counts characters past the one hit: step over its bytes.
	const char* end = text + length;
	const char* at = text + index;
	while (trailing-- > 0 && at < end) {
		const char* next = g_utf8_find_next_char(at, end);
		at = next != nullptr ? next : end;
	}
	g_object_unref(layout);
	return int32(std::min<ptrdiff_t>(at - text, length));
}

} // namespace TextEngine
