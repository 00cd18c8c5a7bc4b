// Fonts and text on Pango and Cairo.
#include "directui/backend/sdl/pango_text.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "directui/backend/sdl/cairo_canvas.h"
#include "directui/backend/sdl/text_layout.h"
#include "directui/core/utf.h"

namespace exdui {
namespace {

// Installed CJK sans-serif faces tried after the asked-for families, so that
// a family the machine lacks still shows Chinese.
constexpr const char* kFallbackFamilies = "WenQuanYi Micro Hei,Noto Sans CJK SC,sans-serif";
// An ellipsized single line is laid out whole; longer texts are cut first.
constexpr size_t kMaxEllipsizedUnits = 4096;

// Counts from 1, so a created font never has the 0 that a default-constructed BackendFont holds.
uint64_t NextSerial() {
  static uint64_t serial = 0;
  return ++serial;
}

// Draws one ellipsized line (a title): short enough for one plain layout.
void DrawEllipsized(cairo_t* cr, const BackendFont& font, std::u16string_view text, uint32_t argb,
                    uint32_t format, double left, double top, double right, double bottom) {
  // The cut is made in UTF-16 units, before conversion to UTF-8.
  if (text.size() > kMaxEllipsizedUnits) text = text.substr(0, kMaxEllipsizedUnits);
  const std::string utf8 = Utf16ToUtf8(text, true);
  PangoLayout* layout = pango_layout_new(SharedPangoContext());
  pango_layout_set_font_description(layout, font.description);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  // Pango widths are in Pango units, which are 1024 per pixel. A 200-pixel box becomes 204800. A
  // right edge left of the left edge gives width 0.
  pango_layout_set_width(layout, static_cast<int>(std::max(0.0, right - left) * PANGO_SCALE));
  // EXDT_CENTER is tested first, so when both centre and right are set, the text is centred.
  pango_layout_set_alignment(layout, (format & EXDT_CENTER)  ? PANGO_ALIGN_CENTER
                                     : (format & EXDT_RIGHT) ? PANGO_ALIGN_RIGHT
                                                             : PANGO_ALIGN_LEFT);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  // Centred on a whole pixel, so that a title's glyphs stay crisp.
  const double y = (format & EXDT_VCENTER) ? top + std::floor((bottom - top - height) / 2.0) : top;
  cairo_save(cr);
  cairo_new_path(cr);
  // Ellipsizing bounds the width only, so the clip trims any height that overflows the rectangle.
  // Save and restore keep the clip and source colour from leaking to later drawing.
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_clip(cr);
  SetSourceArgb(cr, argb);
  cairo_move_to(cr, left, y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  // A new layout is built and released on every call; nothing is cached on this path.
  g_object_unref(layout);
}

}  // namespace

// The UTF-16 text is kept beside the layout because callers pass UTF-16 unit positions, while the
// layout is indexed by UTF-8 byte offsets. Every query converts one to the other through this
// copy.
struct BackendLine {
  PangoLayout* layout;
  std::u16string text;
};

// Made on the first call and kept for the life of the process. Layouts built from it measure and
// draw with the same font options.
PangoContext* SharedPangoContext() {
  static PangoContext* context = [] {
    PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    // Unhinted metrics: a text measures the same whatever surface it lands on.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(c, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(c, 96.0);
    return c;
  }();
  return context;
}

BackendFont* PangoFontCreate(const char16_t* family, int32_t familyLength, int32_t sizePixels,
                             int32_t style) {
  std::string list;
  // For the family "Arial", the list becomes "Arial,WenQuanYi Micro Hei,Noto Sans CJK
  // SC,sans-serif". A null family or a length of 0 or less leaves only the fallbacks.
  if (family != nullptr && familyLength > 0) {
    list = Utf16ToUtf8(std::u16string_view(family, static_cast<size_t>(familyLength)), true);
    list += ',';
  }
  list += kFallbackFamilies;
  auto* font = new BackendFont;
  font->description = pango_font_description_new();
  pango_font_description_set_family(font->description, list.c_str());
  // The clamp keeps sizes between 1 and 1024 pixels: 0 becomes 1, and 5000 becomes 1024.
  pango_font_description_set_absolute_size(font->description,
                                           std::clamp(sizePixels, 1, 1024) * PANGO_SCALE);
  pango_font_description_set_weight(font->description,
                                    (style & kFontBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(font->description,
                                   (style & kFontItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // Underline and strikeout are only recorded on the font; the description carries just family,
  // size, weight and style.
  font->underline = (style & kFontUnderline) != 0;
  font->strikeout = (style & kFontStrikeout) != 0;
  font->serial = NextSerial();
  return font;
}

void PangoFontDestroy(BackendFont* font) {
  if (font == nullptr) return;
  pango_font_description_free(font->description);
  delete font;
}

BackendTextSize PangoMeasureText(BackendFont* font, const char16_t* text, int32_t length,
                                 const BackendTextFormat& format, double maxWidth,
                                 double maxHeight) {
  // A missing font, null text or a length of 0 or less measures as an empty size.
  if (font == nullptr || text == nullptr || length <= 0) return {};
  const TextSize size = MeasureText(*font, std::u16string_view(text, static_cast<size_t>(length)),
                                    format.format, maxWidth, maxHeight);
  return BackendTextSize{size.width, size.height};
}

void PangoDrawText(BackendCanvas* canvas, BackendFont* font, const char16_t* text, int32_t length,
                   uint32_t argb, const BackendTextFormat& format, double left, double top,
                   double right, double bottom) {
  if (canvas == nullptr || font == nullptr || text == nullptr || length <= 0) return;
  const std::u16string_view view(text, static_cast<size_t>(length));
  // Ellipsized text goes through its own single plain layout instead of DrawTextInRect.
  if (format.ellipsize) {
    DrawEllipsized(canvas->cr, *font, view, argb, format.format, left, top, right, bottom);
    return;
  }
  DrawTextInRect(canvas->cr, *font, view, argb, format.format, left, top, right, bottom);
}

BackendLine* PangoLineCreate(BackendFont* font, const char16_t* text, int32_t length,
                             int32_t underlineStart, int32_t underlineEnd, uint32_t underlineArgb) {
  if (font == nullptr) return nullptr;
  auto* line = new BackendLine;
  // Null or empty text still gets a valid, empty layout, so every later line query works on it.
  if (text != nullptr && length > 0) line->text.assign(text, static_cast<size_t>(length));
  line->layout = pango_layout_new(SharedPangoContext());
  // One paragraph whatever the text holds, so the line never breaks.
  pango_layout_set_single_paragraph_mode(line->layout, TRUE);
  pango_layout_set_font_description(line->layout, font->description);
  const std::string utf8 = Utf16ToUtf8(line->text);
  pango_layout_set_text(line->layout, utf8.data(), static_cast<int>(utf8.size()));
  // The underline applies only when 0 <= start < end. The unit positions are turned into byte
  // offsets because Pango attributes index UTF-8 bytes.
  if (underlineStart >= 0 && underlineEnd > underlineStart) {
    PangoAttrList* attrs = pango_attr_list_new();
    PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    underline->start_index = static_cast<guint>(Utf8OffsetOfUnit(line->text, underlineStart));
    underline->end_index = static_cast<guint>(Utf8OffsetOfUnit(line->text, underlineEnd));
    // Multiplying by 257 widens each 8-bit channel to Pango's 16-bit range: 0xFF becomes 65535 and
    // 0x80 becomes 32896. The alpha byte of underlineArgb is not used.
    PangoAttribute* colour = pango_attr_underline_color_new(
        static_cast<guint16>(((underlineArgb >> 16) & 0xFF) * 257),
        static_cast<guint16>(((underlineArgb >> 8) & 0xFF) * 257),
        static_cast<guint16>((underlineArgb & 0xFF) * 257));
    colour->start_index = underline->start_index;
    colour->end_index = underline->end_index;
    pango_attr_list_insert(attrs, underline);
    pango_attr_list_insert(attrs, colour);
    pango_layout_set_attributes(line->layout, attrs);
    // The layout holds its own reference to the attribute list, so this drops only the local one.
    pango_attr_list_unref(attrs);
  }
  return line;
}

void PangoLineDestroy(BackendLine* line) {
  if (line == nullptr) return;
  g_object_unref(line->layout);
  delete line;
}

BackendTextSize PangoLineSize(BackendLine* line) {
  if (line == nullptr) return {};
  PangoRectangle logical;
  // Logical extents are in Pango units. For example, 20480 divided by 1024 gives 20 pixels.
  pango_layout_get_extents(line->layout, nullptr, &logical);
  return BackendTextSize{static_cast<double>(logical.width) / PANGO_SCALE,
                         static_cast<double>(logical.height) / PANGO_SCALE};
}

double PangoLineCaretX(BackendLine* line, int32_t unit) {
  if (line == nullptr) return 0;
  // A negative unit is treated as 0. The strong cursor's x gives the caret position for that unit.
  const int index = static_cast<int>(Utf8OffsetOfUnit(line->text, std::max(unit, 0)));
  PangoRectangle strong;
  pango_layout_get_cursor_pos(line->layout, index, &strong, nullptr);
  return static_cast<double>(strong.x) / PANGO_SCALE;
}

int32_t PangoLineHitTest(BackendLine* line, double x) {
  // A point at or left of 0 maps to unit 0 without asking Pango.
  if (line == nullptr || x <= 0) return 0;
  const double height = PangoLineSize(line).height;
  int index = 0, trailing = 0;
  // The probe sits at half the line height, so it always falls inside the single line.
  pango_layout_xy_to_index(line->layout, static_cast<int>(x * PANGO_SCALE),
                           static_cast<int>(height / 2 * PANGO_SCALE), &index, &trailing);
  size_t unit = UnitOfUtf8Offset(line->text, static_cast<size_t>(index));
  // trailing counts code points past the hit character. Example: a surrogate pair at unit 3 hit in
  // its right half gives trailing 1, so the result is 5.
  if (trailing > 0)
    unit += UnitsOfCodePoints(std::u16string_view(line->text).substr(unit), trailing);
  return static_cast<int32_t>(std::min(unit, line->text.size()));
}

int32_t PangoLineRanges(BackendLine* line, int32_t start, int32_t end, double* xs, int32_t max) {
  if (line == nullptr || xs == nullptr || max <= 0) return 0;
  PangoLayoutLine* first = pango_layout_get_line_readonly(line->layout, 0);
  if (first == nullptr) return 0;
  const int startByte = static_cast<int>(Utf8OffsetOfUnit(line->text, std::max(start, 0)));
  const int endByte = static_cast<int>(Utf8OffsetOfUnit(line->text, std::max(end, 0)));
  int* ranges = nullptr;
  int count = 0;
  pango_layout_line_get_x_ranges(first, startByte, endByte, &ranges, &count);
  const int32_t kept = std::min<int32_t>(count, max);
  for (int32_t i = 0; i < kept; ++i) {
    xs[2 * i] = static_cast<double>(ranges[2 * i]) / PANGO_SCALE;
    xs[2 * i + 1] = static_cast<double>(ranges[2 * i + 1]) / PANGO_SCALE;
  }
  // Pango allocates the ranges array, so it is released with g_free even when fewer pairs are
  // kept.
  g_free(ranges);
  return kept;
}

void PangoLineDraw(BackendCanvas* canvas, BackendLine* line, double x, double y, uint32_t argb) {
  if (canvas == nullptr || line == nullptr) return;
  // (x, y) is the layout's top-left corner. Save and restore keep the source colour local to this
  // draw.
  cairo_save(canvas->cr);
  SetSourceArgb(canvas->cr, argb);
  cairo_move_to(canvas->cr, x, y);
  pango_cairo_show_layout(canvas->cr, line->layout);
  cairo_restore(canvas->cr);
}

}  // namespace exdui
