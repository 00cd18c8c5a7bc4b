// Drawing on the SDL backend's own terms: a shape leaves the Cairo context's
// state alone, the Pango face chosen for Chinese has the characters, chunked
// layout gives the lines of one Pango layout of the whole text, and the text
// caches' counters. The drawing tests both backends run are in the other
// drawing_*_test.cpp files.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>

#include "directui/backend/sdl/cairo_canvas.h"
#include "directui/backend/sdl/pango_text.h"
#include "directui/backend/sdl/text_layout.h"
#include "directui/core/font.h"
#include "directui/include/exdui_export.h"
#include "tests/directui/drawing_support.h"

namespace {

using drawing_test::ChatFont;
using drawing_test::ExpectPixels;
using drawing_test::Measure;
using drawing_test::Measured;
using drawing_test::Surface;
using drawing_test::U16;

constexpr uint32_t kRed = 0xFFFF0000;

// The face chosen for Chinese characters really has them (no empty boxes).
TEST(ChineseText, ThePangoFaceHasTheCharacters) {
  PangoFontset* fonts =
      pango_context_load_fontset(exdui::SharedPangoContext(), exdui::FontFromHandle(ChatFont())->description,
                                 pango_language_from_string("zh-cn"));
  ASSERT_NE(fonts, nullptr);
  PangoFont* face = pango_fontset_get_font(fonts, 0x4F60);
  EXPECT_TRUE(pango_font_has_char(face, 0x4F60));
  EXPECT_TRUE(pango_font_has_char(face, 0x754C));
  g_object_unref(face);
  g_object_unref(fonts);
}

// A text long enough to be laid out in many chunks gives the lines of one
// Pango layout of the whole text.
TEST(ChunkedLayout, GivesTheLinesOfAWholeLayout) {
  std::string utf8;
  for (int i = 0; i < 120; ++i) {
    utf8 += (i % 3 == 0) ? "中文句子也要一起换行，" : "some words of English text ";
    if (i % 17 == 16) utf8 += "\n";
  }
  const std::u16string text = U16(utf8.c_str());
  ASSERT_GT(utf8.size(), size_t(4 * exdui::kChunkBytes));
  Surface surface(10, 10);
  const Measured m = Measure(surface.canvas(), text, 300, 0);

  PangoLayout* whole = pango_layout_new(exdui::SharedPangoContext());
  pango_layout_set_font_description(whole, exdui::FontFromHandle(ChatFont())->description);
  pango_layout_set_width(whole, 300 * PANGO_SCALE);
  pango_layout_set_wrap(whole, PANGO_WRAP_WORD_CHAR);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  pango_layout_set_attributes(whole, attributes);
  pango_attr_list_unref(attributes);
  pango_layout_set_text(whole, utf8.c_str(), int(utf8.size()));
  PangoRectangle logical;
  pango_layout_get_extents(whole, nullptr, &logical);
  EXPECT_EQ(m.height, std::ceil(double(logical.height) / PANGO_SCALE));
  EXPECT_EQ(m.width, std::ceil(double(logical.width) / PANGO_SCALE));
  g_object_unref(whole);
}

TEST(TextCache, RemeasuringTheSameTextHitsTheCache) {
  Surface surface(10, 10);
  const std::u16string text = U16("cache me if you can");
  const Measured first = Measure(surface.canvas(), text, 333);
  const auto before = exdui::TextCacheCountersNow();
  const Measured again = Measure(surface.canvas(), text, 333);
  const auto after = exdui::TextCacheCountersNow();
  EXPECT_EQ(after.measureHits, before.measureHits + 1);
  EXPECT_EQ(after.chunksLaidOut, before.chunksLaidOut);
  EXPECT_EQ(first.width, again.width);
  // Another width, another text or another font is another entry.
  Measure(surface.canvas(), text, 50);
  Measure(surface.canvas(), text + u"!", 333);
  EXPECT_EQ(exdui::TextCacheCountersNow().measureMisses, after.measureMisses + 2);
}

TEST(TextCache, ChangingTheDefaultFontIsNotServedFromTheCache) {
  Surface surface(10, 10);
  float w1 = 0, w2 = 0, h = 0;
  exdui::SetDefaultFont("sans-serif", 12);
  _canvas_calctextsize(surface.canvas(), 0, u"default font", -1, 0, 0, 500, 100, &w1, &h);
  exdui::SetDefaultFont("sans-serif", 24);
  _canvas_calctextsize(surface.canvas(), 0, u"default font", -1, 0, 0, 500, 100, &w2, &h);
  EXPECT_GT(w2, w1 * 1.5f);
  exdui::SetDefaultFont("", 14);
}

// Bounded work: answers a server could send. A run of 100,000 characters
// with no break point, and a megabyte of Chinese.
// The SDL backend draws on a Cairo context; a shape restores its state.
TEST(CanvasState, DrawingLeavesTheCallersSourceAlone) {
  Surface surface(20, 20);
  cairo_t* cr = surface.target()->cr;
  cairo_set_source_rgb(cr, 0, 1, 0);
  const HEXHANDLE brush = _brush_create(kRed);
  _canvas_fillrect(surface.canvas(), brush, 0, 0, 10, 10);
  cairo_rectangle(cr, 10, 10, 10, 10);
  cairo_fill(cr);
  ExpectPixels(surface, {{5, 5, kRed}, {15, 15, 0xFF00FF00}});
  _brush_destroy(brush);
}

}  // namespace
