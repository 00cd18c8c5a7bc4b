// The backend seam's drawing, text and picture operations, checked by pixels
// through the record alone, so that every backend runs the same tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "directui/backend/backend.h"
#include "tests/support/png.h"

namespace {

using namespace exdui;

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kBubble = 0xFF1A497D, kGreen = 0xFF00FF00, kBlack = 0xFF000000;

const BackendOps& Ops() { return Backend(); }

BackendPaint Solid(uint32_t argb) {
  BackendPaint paint;
  paint.color = argb;
  return paint;
}

// A white surface and a canvas on it; pixels are read after the drawing.
class Pixels {
 public:
  Pixels(int width, int height) : surface_(Ops().SurfaceCreate(width, height)) {
    canvas_ = Ops().CanvasCreate(surface_);
    Ops().CanvasClear(canvas_, kWhite);
  }
  ~Pixels() {
    if (canvas_ != nullptr) Ops().CanvasDestroy(canvas_);
    Ops().SurfaceDestroy(surface_);
  }
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;

  BackendCanvas* canvas() { return canvas_; }
  uint32_t At(int x, int y) {
    if (canvas_ != nullptr) {
      Ops().CanvasDestroy(canvas_);
      canvas_ = nullptr;
      pixels_ = Ops().SurfacePixels(surface_, &width_, &height_, &stride_);
    }
    return pixels_[size_t(y) * size_t(stride_ / 4) + size_t(x)];
  }
  // Pixels differing from white by more than 40 in a channel.
  int InkCount(int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (!Near(At(x, y), kWhite, 40)) ++count;
    return count;
  }
  int CountNear(uint32_t argb, int tolerance, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (Near(At(x, y), argb, tolerance)) ++count;
    return count;
  }
  static bool Near(uint32_t a, uint32_t b, int tolerance = 8) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
  }

 private:
  BackendSurface* surface_;
  BackendCanvas* canvas_ = nullptr;
  const uint32_t* pixels_ = nullptr;
  int32_t width_ = 0, height_ = 0, stride_ = 0;
};

struct PixelRow {
  int x, y;
  uint32_t argb;
};

void ExpectPixels(Pixels& pixels, std::initializer_list<PixelRow> rows) {
  for (const PixelRow& row : rows) {
    const uint32_t got = pixels.At(row.x, row.y);
    EXPECT_TRUE(Pixels::Near(got, row.argb))
        << "at (" << row.x << ", " << row.y << "): " << std::hex << got << " not " << row.argb;
  }
}

class SeamTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Ops().Init()) << Ops().LastError(); }
};

// One shape a row, drawn on a white 100 x 60 surface, and the pixels it
// must (and must not) colour.
struct ShapeRow {
  const char* name;
  void (*draw)(BackendCanvas*);
  std::vector<PixelRow> pixels;
};

const ShapeRow kShapes[] = {
    {"fill", [](BackendCanvas* c) { Ops().FillRect(c, 10, 10, 50, 30, Solid(kRed)); },
     {{10, 10, kRed}, {49, 29, kRed}, {30, 20, kRed}, {9, 20, kWhite}, {50, 20, kWhite},
      {30, 9, kWhite}, {30, 30, kWhite}}},
    {"reversed fill", [](BackendCanvas* c) { Ops().FillRect(c, 50, 30, 10, 10, Solid(kRed)); },
     {{10, 10, kRed}, {49, 29, kRed}, {9, 20, kWhite}, {50, 20, kWhite}}},
    {"translucent", [](BackendCanvas* c) { Ops().FillRect(c, 0, 0, 20, 20, Solid(0x80000000)); },
     {{10, 10, 0xFF7F7F7F}}},
    {"outline", [](BackendCanvas* c) { Ops().StrokeRect(c, 20, 20, 80, 40, 2, Solid(kBlue)); },
     {{19, 30, kBlue}, {20, 30, kBlue}, {18, 30, kWhite}, {21, 30, kWhite}, {50, 19, kBlue},
      {50, 20, kBlue}, {50, 30, kWhite}}},
    {"rounded",
     [](BackendCanvas* c) { Ops().FillRoundedRect(c, 10, 10, 90, 50, 8, 8, Solid(kBubble)); },
     {{50, 30, kBubble}, {10, 30, kBubble}, {50, 10, kBubble}, {10, 10, kWhite},
      {89, 49, kWhite}, {88, 30, kBubble}}},
    {"circle",
     [](BackendCanvas* c) { Ops().FillRoundedRect(c, 0, 0, 30, 30, 15, 15, Solid(kRed)); },
     {{15, 15, kRed}, {15, 1, kRed}, {1, 15, kRed}, {2, 2, kWhite}, {28, 28, kWhite}}},
    {"ellipse", [](BackendCanvas* c) { Ops().FillEllipse(c, 40, 10, 60, 30, Solid(kBlue)); },
     {{50, 20, kBlue}, {41, 11, kWhite}, {50, 11, kBlue}}},
    {"translated and clipped",
     [](BackendCanvas* c) {
       Ops().CanvasSave(c);
       Ops().CanvasTranslate(c, 20, 10);
       Ops().CanvasClipRect(c, 0, 0, 30, 30);
       Ops().FillRect(c, -100, -100, 200, 200, Solid(kRed));
       Ops().CanvasRestore(c);
       Ops().FillRect(c, 90, 50, 100, 60, Solid(kBlue));  // restored: untranslated, unclipped
     },
     {{20, 10, kRed}, {49, 39, kRed}, {19, 10, kWhite}, {50, 20, kWhite}, {30, 40, kWhite},
      {30, 9, kWhite}, {95, 55, kBlue}}},
    {"clear inside the clip",
     [](BackendCanvas* c) {
       Ops().FillRect(c, 0, 0, 100, 60, Solid(kRed));
       Ops().CanvasSave(c);
       Ops().CanvasClipRect(c, 10, 10, 20, 20);
       Ops().CanvasClear(c, 0xFF00FF00);
       Ops().CanvasRestore(c);
     },
     {{15, 15, kGreen}, {9, 15, kRed}, {20, 15, kRed}}},
    // A caller's rectangles may overlap: the pixels they share are still
    // drawn once, so a translucent colour is no darker there.
    {"overlapping clip rectangles",
     [](BackendCanvas* c) {
       const BackendRect rects[] = {{10, 10, 30, 20}, {20, 15, 30, 20}, {10, 10, 30, 20}};
       Ops().CanvasClipRects(c, rects, 3);
       Ops().FillRect(c, 0, 0, 100, 60, Solid(0x80000000));
     },
     {{25, 20, 0xFF7F7F7F}, {15, 12, 0xFF7F7F7F}, {45, 32, 0xFF7F7F7F}, {38, 28, 0xFF7F7F7F},
      {5, 5, kWhite}, {45, 12, kWhite}, {15, 32, kWhite}, {50, 20, kWhite}}},
    // The painter clips to the dirty region, then to each object's box: the
    // box narrows the region, it does not fill the gaps between its parts.
    {"clip rectangles then one inside them",
     [](BackendCanvas* c) {
       const BackendRect region[] = {{10, 10, 20, 20}, {60, 10, 20, 20}};
       Ops().CanvasClipRects(c, region, 2);
       const BackendRect box{0, 0, 70, 60};
       Ops().CanvasClipRects(c, &box, 1);
       Ops().FillRect(c, 0, 0, 100, 60, Solid(kRed));
     },
     {{20, 20, kRed}, {65, 20, kRed}, {45, 20, kWhite}, {75, 20, kWhite}, {20, 35, kWhite}}},
    {"clip rectangles then a clip rectangle",
     [](BackendCanvas* c) {
       const BackendRect region[] = {{10, 10, 20, 20}, {60, 10, 20, 20}};
       Ops().CanvasClipRects(c, region, 2);
       Ops().CanvasClipRect(c, 15, 0, 100, 60);
       Ops().CanvasClear(c, kBlue);
     },
     {{20, 20, kBlue}, {70, 20, kBlue}, {12, 20, kWhite}, {45, 20, kWhite}, {70, 35, kWhite}}},
};

class SeamShapes : public SeamTest, public ::testing::WithParamInterface<ShapeRow> {};

TEST_P(SeamShapes, ColourTheGeometrysPixels) {
  Pixels pixels(100, 60);
  GetParam().draw(pixels.canvas());
  for (const PixelRow& row : GetParam().pixels) {
    const uint32_t got = pixels.At(row.x, row.y);
    EXPECT_TRUE(Pixels::Near(got, row.argb))
        << GetParam().name << " at (" << row.x << ", " << row.y << "): " << std::hex << got;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SeamShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

TEST_F(SeamTest, ClipExtentsAreInTheTranslatedSpace) {
  Pixels pixels(100, 60);
  Ops().CanvasTranslate(pixels.canvas(), 20, 10);
  Ops().CanvasClipRect(pixels.canvas(), 0, 0, 30, 30);
  double l, t, r, b;
  Ops().CanvasClipExtents(pixels.canvas(), &l, &t, &r, &b);
  EXPECT_DOUBLE_EQ(l, 0);
  EXPECT_DOUBLE_EQ(t, 0);
  EXPECT_DOUBLE_EQ(r, 30);
  EXPECT_DOUBLE_EQ(b, 30);
}

// The avatar: a picture brush moved by a translate matrix fills a circle of
// 30 x 30 there.
TEST_F(SeamTest, PictureBrushWithATranslateFillsTheAvatarCircle) {
  const std::vector<uint8_t> png = test_shell::SolidPng(30, 30, kGreen);
  BackendPicture* picture = Ops().PictureDecode(png.data(), png.size());
  ASSERT_NE(picture, nullptr);
  int32_t w = 0, h = 0;
  Ops().PictureSize(picture, &w, &h);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 30);
  Pixels pixels(100, 60);
  BackendPaint avatar;
  avatar.picture = picture;
  avatar.transform.x0 = 40;
  avatar.transform.y0 = 10;
  Ops().FillRoundedRect(pixels.canvas(), 40, 10, 70, 40, 15, 15, avatar);
  // The picture outlives its own handle while a brush holds it.
  Ops().PictureRelease(picture);
  ExpectPixels(pixels, {{55, 25, kGreen}, {41, 25, kGreen}, {55, 11, kGreen}, {41, 11, kWhite},
                        {69, 39, kWhite}, {39, 25, kWhite}, {71, 25, kWhite}});
}

// What a decoder itself finds wrong (the core walks the whole file before
// decoding, so a missing last byte is the core's to refuse).
TEST_F(SeamTest, PicturesTheDecoderCannotReadAreRefused) {
  const std::vector<uint8_t> png = test_shell::SolidPng(8, 8, kRed);
  for (size_t cut : {size_t{0}, size_t{8}, png.size() / 2}) {
    EXPECT_EQ(Ops().PictureDecode(png.data(), cut), nullptr) << "cut at " << cut;
  }
  const std::vector<uint8_t> noise(200, 0x5A);
  EXPECT_EQ(Ops().PictureDecode(noise.data(), noise.size()), nullptr);
  EXPECT_EQ(Ops().PictureDecode(nullptr, 100), nullptr);
}

TEST_F(SeamTest, ScaledPictureHasTheNewSizeAndAbsurdSizesAreRefused) {
  const std::vector<uint8_t> png = test_shell::SolidPng(10, 10, kRed);
  BackendPicture* picture = Ops().PictureDecode(png.data(), png.size());
  ASSERT_NE(picture, nullptr);
  BackendPicture* scaled = Ops().PictureScale(picture, 40, 20);
  ASSERT_NE(scaled, nullptr);
  int32_t w = 0, h = 0;
  Ops().PictureSize(scaled, &w, &h);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(Ops().PictureScale(picture, 0, 10), nullptr);
  EXPECT_EQ(Ops().PictureScale(picture, 100000, 100000), nullptr);
  Ops().PictureRelease(scaled);
  Ops().PictureRelease(picture);
}

class Font {
 public:
  explicit Font(const char16_t* family = u"微软雅黑", int size = 18, int style = 0) {
    const std::u16string name(family);
    font_ = Ops().FontCreate(name.data(), int32_t(name.size()), size, style);
  }
  ~Font() { Ops().FontDestroy(font_); }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  BackendFont* get() const { return font_; }

 private:
  BackendFont* font_;
};

BackendTextSize Measure(const Font& font, std::u16string_view text, uint32_t format,
                        double maxWidth, double maxHeight = 0) {
  BackendTextFormat f;
  f.format = format;
  return Ops().MeasureText(font.get(), text.data(), int32_t(text.size()), f, maxWidth, maxHeight);
}

void Draw(Pixels& pixels, const Font& font, std::u16string_view text, uint32_t argb,
          uint32_t format, double l, double t, double r, double b) {
  BackendTextFormat f;
  f.format = format;
  Ops().DrawText(pixels.canvas(), font.get(), text.data(), int32_t(text.size()), argb, f, l, t, r,
                 b);
}


TEST_F(SeamTest, TextIsDrawnInItsColourInsideItsRectangle) {
  Font font;
  Pixels pixels(200, 60);
  Draw(pixels, font, u"Hello 你好", kRed, 0, 20, 10, 180, 40);
  EXPECT_GT(pixels.CountNear(kRed, 60, 20, 10, 180, 40), 20);
  EXPECT_EQ(pixels.InkCount(0, 0, 200, 10), 0);
  EXPECT_EQ(pixels.InkCount(0, 40, 200, 60), 0);
  EXPECT_EQ(pixels.InkCount(0, 0, 20, 60), 0);
}

// A text drawn again (backends may keep what they rasterised) takes the new
// colour, the new surface and the new position within a pixel.
TEST_F(SeamTest, TextDrawnAgainTakesItsNewColourSurfaceAndPlace) {
  Font font;
  const std::u16string text = u"Hello 你好";
  Pixels first(200, 60);
  Draw(first, font, text, kRed, 0, 20, 10, 180, 40);
  Draw(first, font, text, kBlue, 0, 20, 10, 180, 40);
  EXPECT_GT(first.CountNear(kBlue, 60, 20, 10, 180, 40), 20);
  EXPECT_EQ(first.CountNear(kRed, 60, 0, 0, 200, 60), 0);
  Pixels second(200, 60);
  Draw(second, font, text, kBlue, 0, 20.5, 30.5, 180, 60);
  EXPECT_GT(second.CountNear(kBlue, 60, 20, 30, 180, 60), 20);
  EXPECT_EQ(second.InkCount(0, 0, 200, 30), 0);
  EXPECT_EQ(second.InkCount(0, 0, 20, 60), 0);
}

// An underlined font draws a line as wide as the text, below its glyphs.
TEST_F(SeamTest, UnderlinedFontDrawsALineUnderTheText) {
  Font font(u"微软雅黑", 18, kFontUnderline);
  const std::u16string text = u"under line";
  const BackendTextSize size = Measure(font, text, EXDT_SINGLELINE, 0);
  Pixels pixels(200, 40);
  Draw(pixels, font, text, kBlack, EXDT_SINGLELINE, 10, 5, 190, 40);
  int longestRun = 0;
  for (int y = 5; y < 40; ++y) {
    int run = 0;
    for (int x = 10; x < 190; ++x) {
      run = pixels.InkCount(x, y, x + 1, y + 1) > 0 ? run + 1 : 0;
      longestRun = std::max(longestRun, run);
    }
  }
  EXPECT_GE(longestRun, int(size.width) - 4);
}

// 微软雅黑 is missing on many machines: Chinese still shows, through an
// installed CJK family.
TEST_F(SeamTest, ChineseHasInkWhateverTheFamily) {
  const char16_t* const families[] = {u"微软雅黑", u"No Such Family", u"Tahoma"};
  for (size_t i = 0; i < std::size(families); ++i) {
    Font font(families[i]);
    Pixels pixels(120, 40);
    Draw(pixels, font, u"清屏", kBlack, 0, 0, 0, 120, 40);
    EXPECT_GT(pixels.InkCount(0, 0, 60, 40), 30) << "family " << i;
  }
}

struct WrapRow {
  const char16_t* text;
  uint32_t format;
  double maxWidth;
  int minLines, maxLines;
};

class SeamWrapping : public SeamTest, public ::testing::WithParamInterface<WrapRow> {};

TEST_P(SeamWrapping, LinesAndWidthKeepTheLimit) {
  const WrapRow row = GetParam();
  Font font;
  const BackendTextSize one = Measure(font, u"Mg", EXDT_SINGLELINE, 0);
  const BackendTextSize size = Measure(font, row.text, row.format, row.maxWidth);
  ASSERT_GT(one.height, 0);
  const int lines = int(size.height / one.height + 0.5);
  EXPECT_GE(lines, row.minLines);
  EXPECT_LE(lines, row.maxLines);
  if (row.maxWidth > 0 && !(row.format & EXDT_SINGLELINE)) {
    EXPECT_LE(size.width, row.maxWidth);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SeamWrapping,
    ::testing::Values(WrapRow{u"short", 0, 300, 1, 1},
                      WrapRow{u"one two three four five six seven eight", 0, 100, 3, 8},
                      WrapRow{u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnop", 0, 80, 3, 10},
                      WrapRow{u"你好你好你好你好你好你好你好你好", 0, 80, 3, 8},
                      WrapRow{u"a\nb\nc", 0, 300, 3, 3},
                      WrapRow{u"a\nb\nc", EXDT_SINGLELINE, 300, 1, 1}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

// A single line too long for its rectangle ends in an ellipsis when asked
// to; otherwise it is cut at the edge. Told apart by the ink at the line's
// right end: the ellipsis's dots are a few pixels tall, letters are not.
struct EllipsisRow {
  const char* name;
  const char16_t* text;
  bool ellipsize;
  bool dotsAtTheEnd;
};

class SeamEllipsis : public SeamTest, public ::testing::WithParamInterface<EllipsisRow> {};

TEST_P(SeamEllipsis, ALineTooLongEndsInDotsOnlyWhenAsked) {
  const EllipsisRow& row = GetParam();
  Font font;
  Pixels pixels(200, 60);
  BackendTextFormat format;
  format.format = EXDT_SINGLELINE | EXDT_VCENTER;
  format.ellipsize = row.ellipsize;
  const std::u16string text(row.text);
  constexpr int kLeft = 10, kTop = 10, kRight = 130, kBottom = 50;
  Ops().DrawText(pixels.canvas(), font.get(), text.data(), int32_t(text.size()), kBlack, format,
                 kLeft, kTop, kRight, kBottom);
  EXPECT_EQ(pixels.InkCount(kRight, 0, 200, 60), 0) << row.name;
  int last = -1;
  for (int x = kLeft; x < kRight; ++x)
    if (pixels.InkCount(x, kTop, x + 1, kBottom) > 0) last = x;
  ASSERT_GE(last, kLeft + 20) << row.name;
  int top = kBottom, bottom = kTop;
  for (int y = kTop; y < kBottom; ++y)
    if (pixels.InkCount(last - 2, y, last + 1, y + 1) > 0) {
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  const int inkHeight = bottom - top;
  if (row.dotsAtTheEnd) {
    EXPECT_LE(inkHeight, 4) << row.name << ": no dots at x " << last;
  } else {
    EXPECT_GE(inkHeight, 8) << row.name << ": the text's own end is missing at x " << last;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SeamEllipsis,
    ::testing::Values(
        EllipsisRow{"long_line_ellipsized", u"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", true, true},
        EllipsisRow{"long_line_cut", u"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", false, false},
        EllipsisRow{"short_line_whole", u"MMMM", true, false},
        EllipsisRow{"long_chinese_ellipsized", u"清屏清屏清屏清屏清屏清屏清屏清屏", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SeamTest, EmptyTextMeasuresZero) {
  Font font;
  const BackendTextSize size = Measure(font, u"", 0, 100);
  EXPECT_EQ(size.width, 0);
  EXPECT_EQ(size.height, 0);
}

// What is measured at a width is what a rectangle of that width shows.
TEST_F(SeamTest, DrawingStaysInsideTheMeasuredBox) {
  Font font;
  const std::u16string text = u"The quick brown fox jumps over the lazy dog 我们一起去吃饭吧";
  const BackendTextSize size = Measure(font, text, 0, 150);
  Pixels pixels(300, 300);
  Draw(pixels, font, text, kBlack, 0, 10, 10, 10 + size.width, 10 + size.height + 50);
  EXPECT_GT(pixels.InkCount(10, 10, 10 + int(size.width), 10 + int(size.height)), 50);
  EXPECT_EQ(pixels.InkCount(0, 12 + int(size.height), 300, 300), 0);
  EXPECT_EQ(pixels.InkCount(12 + int(size.width), 0, 300, 300), 0);
}

TEST_F(SeamTest, CentredLinesHaveEqualMargins) {
  Font font;
  const BackendTextSize size = Measure(font, u"centre", EXDT_SINGLELINE, 0);
  Pixels pixels(200, 40);
  Draw(pixels, font, u"centre", kBlack, EXDT_SINGLELINE | EXDT_CENTER, 0, 0, 200, 40);
  int left = 200, right = 0;
  for (int x = 0; x < 200; ++x)
    if (pixels.InkCount(x, 0, x + 1, 40) > 0) {
      left = std::min(left, x);
      right = std::max(right, x + 1);
    }
  EXPECT_NEAR(left, 200 - right, 4);
  EXPECT_NEAR(right - left, size.width, 4);
}

// A long run without break opportunities is laid out in bounded chunks.
TEST_F(SeamTest, HostileTextsStayWithinTheBounds) {
  Font font(u"微软雅黑", 12);
  const std::u16string run(200000, u'x');
  const BackendTextSize wrapped = Measure(font, run, 0, 300);
  EXPECT_LE(wrapped.width, 300);
  EXPECT_LE(wrapped.height, 1000000);
  EXPECT_GT(wrapped.height, 1000);
  const BackendTextSize limited = Measure(font, run, 0, 300, 500);
  EXPECT_LE(limited.height, 500);
  const BackendTextSize single = Measure(font, run, EXDT_SINGLELINE, 0);
  EXPECT_GT(single.width, 1000);
  EXPECT_LT(single.height, 40);
  const std::u16string lone{u'a', char16_t(0xD800), u'b'};
  EXPECT_GT(Measure(font, lone, 0, 0).width, 0);
}

TEST_F(SeamTest, EditLineCaretsGrowAndHitTestFindsTheNearestBoundary) {
  Font font;
  const std::u16string text = u"ab你😀c";
  BackendLine* line = Ops().LineCreate(font.get(), text.data(), int32_t(text.size()), 2, 3, kRed);
  ASSERT_NE(line, nullptr);
  const BackendTextSize size = Ops().LineSize(line);
  EXPECT_GT(size.width, 20);
  EXPECT_GT(size.height, 10);
  double last = -1;
  for (int32_t unit : {0, 1, 2, 3, 5, 6}) {
    const double x = Ops().LineCaretX(line, unit);
    EXPECT_GT(x, last) << "unit " << unit;
    EXPECT_EQ(Ops().LineHitTest(line, x + 0.4), unit);
    last = x;
  }
  // Never inside the surrogate pair of the emoji (units 3 and 4).
  for (double x = 0; x <= size.width; x += 0.5) EXPECT_NE(Ops().LineHitTest(line, x), 4);
  double xs[2];
  ASSERT_EQ(Ops().LineRanges(line, 0, 2, xs, 1), 1);
  EXPECT_DOUBLE_EQ(xs[0], Ops().LineCaretX(line, 0));
  EXPECT_DOUBLE_EQ(xs[1], Ops().LineCaretX(line, 2));
  Pixels pixels(200, 40);
  Ops().LineDraw(pixels.canvas(), line, 5, 5, kBlack);
  EXPECT_GT(pixels.InkCount(5, 5, 5 + int(size.width), 5 + int(size.height)), 20);
  // The composition's underline, under units 2 to 3 only.
  EXPECT_GT(pixels.CountNear(kRed, 60, 5 + int(Ops().LineCaretX(line, 2)), 5,
                             5 + int(Ops().LineCaretX(line, 3)), 5 + int(size.height) + 2),
            3);
  Ops().LineDestroy(line);
}

// The library's fonts, images and canvases outlast Ex_UnInit: a backend that
// quits and starts again still measures, draws and keeps their pixels.
TEST_F(SeamTest, ObjectsOutliveAQuitAndDrawAfterTheNextInit) {
  Font font;
  const std::vector<uint8_t> png = test_shell::SolidPng(20, 20, kGreen);
  BackendPicture* picture = Ops().PictureDecode(png.data(), png.size());
  ASSERT_NE(picture, nullptr);
  Pixels pixels(200, 60);
  Ops().FillRect(pixels.canvas(), 0, 0, 20, 20, Solid(kBlue));
  BackendPaint green;
  green.picture = picture;
  green.transform.x0 = 30;
  Ops().FillRect(pixels.canvas(), 30, 0, 50, 20, green);
  const BackendTextSize before = Measure(font, u"Hello 你好", EXDT_SINGLELINE, 0);

  Ops().Quit();
  ASSERT_TRUE(Ops().Init()) << Ops().LastError();

  const BackendTextSize after = Measure(font, u"Hello 你好", EXDT_SINGLELINE, 0);
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
  green.transform.x0 = 60;
  Ops().FillRect(pixels.canvas(), 60, 0, 80, 20, green);
  Draw(pixels, font, u"Hello 你好", kRed, 0, 0, 25, 200, 60);
  Ops().PictureRelease(picture);
  ExpectPixels(pixels, {{10, 10, kBlue}, {40, 10, kGreen}, {70, 10, kGreen}, {90, 10, kWhite}});
  EXPECT_GT(pixels.CountNear(kRed, 60, 0, 25, 200, 60), 20);
}

TEST_F(SeamTest, NullHandlesDoNothing) {
  Ops().FillRect(nullptr, 0, 0, 10, 10, Solid(kRed));
  Ops().DrawText(nullptr, nullptr, u"x", 1, kRed, BackendTextFormat{}, 0, 0, 10, 10);
  const BackendTextSize size = Ops().MeasureText(nullptr, u"x", 1, BackendTextFormat{}, 0, 0);
  EXPECT_EQ(size.width, 0);
  EXPECT_EQ(Ops().CanvasCreate(nullptr), nullptr);
  EXPECT_EQ(Ops().SurfacePixels(nullptr, nullptr, nullptr, nullptr), nullptr);
  int32_t w = 5, h = 5;
  Ops().PictureSize(nullptr, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(Ops().LineCreate(nullptr, u"x", 1, 0, 0, 0), nullptr);
}

}  // namespace
