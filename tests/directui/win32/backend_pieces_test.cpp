// The Windows drawing pieces on their own: Direct2D shapes and brushes into a
// WIC bitmap, WIC pictures and DirectWrite text, checked by pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "directui/backend/win32/dwrite_text.h"
#include "directui/backend/win32/wic_picture.h"
#include "directui/backend/win32/win32_objects.h"

namespace {

using namespace exdui;
using namespace exdui::win32;

// Colours are 0xAARRGGBB, and all of these are opaque.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kBubble = 0xFF1A497D, kGreen = 0xFF00FF00;

// A surface cleared to a colour; pixels read after each drawing.
class Pixels {
 public:
  // EXPECT rather than ASSERT is used here because a constructor cannot return early on failure.
  Pixels(int width, int height, uint32_t background = kWhite) {
    EXPECT_TRUE(CreateSurface(width, height, &surface_));
    canvas_ = BeginCanvas(&surface_);
    surface_.target->Clear(ColorFromArgb(background));
  }
  D2DCanvas* canvas() { return &canvas_; }
  // Ends the drawing (once) and gives the pixel as 0xAARRGGBB.
  uint32_t At(int x, int y) {
    // The first read ends the drawing and copies the surface; later reads use that copy.
    if (canvas_.surface != nullptr) {
      EXPECT_TRUE(EndCanvas(&canvas_));
      EXPECT_TRUE(ReadSurfacePixels(surface_, &pixels_));
    }
    // This indexes rows of exactly surface_.width pixels.
    return pixels_[size_t(y) * surface_.width + x];
  }
  // Pixels differing from the background by more than 40 in a channel.
  int InkCount(int left, int top, int right, int bottom, uint32_t background = kWhite) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (!Near(At(x, y), background, 40)) ++count;
    return count;
  }
  // All four bytes are compared, alpha too: 0xFF7F7F7F and 0xFF808080 are near, because every
  // channel differs by 1, within the default of 8.
  static bool Near(uint32_t a, uint32_t b, int tolerance = 8) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
  }

 private:
  D2DSurface surface_;
  D2DCanvas canvas_;
  std::vector<uint32_t> pixels_;
};

struct PixelRow {
  int x, y;
  uint32_t argb;
};

// Uses Near's default tolerance of 8.
void ExpectPixels(Pixels& pixels, std::initializer_list<PixelRow> rows) {
  for (const PixelRow& row : rows) {
    const uint32_t got = pixels.At(row.x, row.y);
    EXPECT_TRUE(Pixels::Near(got, row.argb))
        << "at (" << row.x << ", " << row.y << "): " << std::hex << got;
  }
}

TEST(Win32Shapes, FillsTheRectangleInTheBrushColour) {
  Pixels pixels(100, 60);
  D2DBrushPaint red{kRed};
  // A Box is given as left, top, right, bottom: (49, 29) is filled, while column 50 and row 30
  // stay white.
  FillBox(pixels.canvas(), &red, Box{10, 10, 50, 30});
  ExpectPixels(pixels, {{10, 10, kRed}, {49, 29, kRed}, {30, 20, kRed}, {9, 20, kWhite},
                        {50, 20, kWhite}, {30, 9, kWhite}, {30, 30, kWhite}});
}

TEST(Win32Shapes, TranslucentColourBlends) {
  Pixels pixels(20, 20);
  D2DBrushPaint grey{0x80000000};
  FillBox(pixels.canvas(), &grey, Box{0, 0, 20, 20});
  // Black at alpha 0x80 over white gives about 0x7F in each channel.
  ExpectPixels(pixels, {{10, 10, 0xFF7F7F7F}});
}

TEST(Win32Shapes, OutlineIsCentredOnTheEdges) {
  Pixels pixels(100, 60);
  D2DBrushPaint blue{kBlue};
  // A 2-pixel stroke centred on the edge at x = 20 covers columns 19 and 20 only.
  StrokeBox(pixels.canvas(), &blue, Box{20, 20, 80, 40}, 2.0f);
  ExpectPixels(pixels, {{19, 30, kBlue}, {20, 30, kBlue}, {18, 30, kWhite}, {21, 30, kWhite},
                        {50, 19, kBlue}, {50, 20, kBlue}, {50, 30, kWhite}});
}

TEST(Win32Shapes, RoundedCornersAreCutAndAHalfSideRadiusMakesACircle) {
  Pixels pixels(100, 60);
  D2DBrushPaint bubble{kBubble};
  // With a radius of 8, the corner pixel (89, 49) is cut away, while (88, 30) on the straight side
  // is filled.
  FillRoundedBox(pixels.canvas(), &bubble, Box{10, 10, 90, 50}, 8, 8);
  D2DBrushPaint red{kRed};
  // A 30-pixel box with a radius of 15 is a circle: (1, 1) lies outside it and stays white, (28,
  // 28) shows the bubble beneath, and the side midpoints (15, 1) and (1, 15) are red.
  FillRoundedBox(pixels.canvas(), &red, Box{0, 0, 30, 30}, 15, 15);  // over the corner
  ExpectPixels(pixels, {{50, 30, kBubble}, {89, 49, kWhite}, {88, 30, kBubble}, {15, 15, kRed},
                        {1, 1, kWhite}, {28, 28, kBubble}, {15, 1, kRed}, {1, 15, kRed}});
}

TEST(Win32Shapes, ClipAndOriginMoveAndCutTheDrawing) {
  Pixels pixels(100, 60);
  // With the origin moved to (20, 10) and a clip of 0..30 in local coordinates, drawing lands only
  // within device pixels 20..50 by 10..40.
  SetCanvasView(pixels.canvas(), 20, 10, Box{0, 0, 30, 30});
  D2DBrushPaint red{kRed};
  // An oversized rectangle shows that the clip alone bounds what is drawn.
  FillBox(pixels.canvas(), &red, Box{-100, -100, 200, 200});
  ExpectPixels(pixels, {{20, 10, kRed}, {49, 39, kRed}, {19, 10, kWhite}, {50, 20, kWhite},
                        {30, 40, kWhite}, {30, 9, kWhite}});
}

// The dirty region of a frame: two rectangles; drawing and clearing touch
// only their union, not the box around them.
TEST(Win32Shapes, AUnionOfRectanglesClipsDrawingAndClearing) {
  Pixels pixels(100, 60);
  const D2D1_RECT_F rects[] = {{10, 10, 30, 30}, {60, 30, 90, 50}};
  // Drawing is clipped to the two rectangles; (45, 20) lies in their bounding box but outside
  // both, and stays white.
  ClipToRects(pixels.canvas(), rects, 2);
  D2DBrushPaint red{kRed};
  FillBox(pixels.canvas(), &red, Box{0, 0, 100, 60});
  // The new view box ends at y = 40, so the clear reaches only the part of the union above it:
  // (70, 35) turns blue while (70, 45) keeps its red.
  SetCanvasView(pixels.canvas(), 0, 0, Box{0, 0, 100, 40});
  ClearClip(pixels.canvas(), kBlue);
  ExpectPixels(pixels, {{20, 20, kBlue}, {70, 35, kBlue}, {70, 45, kRed}, {45, 20, kWhite},
                        {20, 40, kWhite}, {5, 5, kWhite}, {95, 55, kWhite}});
}

// A picture of one colour encoded as PNG by WIC.
std::vector<uint8_t> SolidPng(int width, int height, uint32_t argb) {
  IWICImagingFactory* wic = WicFactory();
  ComRef<IStream> stream;
  // TRUE frees the memory block when the stream is released; the return values in this helper are
  // not checked.
  CreateStreamOnHGlobal(nullptr, TRUE, stream.Out());
  ComRef<IWICBitmapEncoder> encoder;
  wic->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out());
  encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
  ComRef<IWICBitmapFrameEncode> frame;
  encoder->CreateNewFrame(frame.Out(), nullptr);
  frame->Initialize(nullptr);
  frame->SetSize(UINT(width), UINT(height));
  // With 32bpp BGRA, a little-endian 0xAARRGGBB word is stored as B, G, R, A, so the argb values
  // can be written as they are.
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  frame->SetPixelFormat(&format);
  std::vector<uint32_t> row(size_t(width) * height, argb);
  frame->WritePixels(UINT(height), UINT(width * 4), UINT(row.size() * 4),
                     reinterpret_cast<BYTE*>(row.data()));
  frame->Commit();
  encoder->Commit();
  HGLOBAL memory = nullptr;
  GetHGlobalFromStream(stream.Get(), &memory);
  STATSTG stat{};
  // Stat gives the bytes actually written, because the memory block can be larger than the stream.
  stream->Stat(&stat, STATFLAG_NONAME);
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
  std::vector<uint8_t> png(bytes, bytes + stat.cbSize.QuadPart);
  GlobalUnlock(memory);
  return png;
}

TEST(Win32Pictures, DecodesAPngOfTheHeaderSizeAndRefusesAnotherSize) {
  const std::vector<uint8_t> png = SolidPng(7, 5, kGreen);
  D2DPicture picture;
  // DecodePicture is given the expected size; a different width is refused and leaves the pixels
  // empty, and so does data cut in half.
  ASSERT_TRUE(DecodePicture(png.data(), png.size(), 7, 5, &picture));
  EXPECT_EQ(picture.width, 7);
  EXPECT_EQ(picture.height, 5);
  D2DPicture other;
  EXPECT_FALSE(DecodePicture(png.data(), png.size(), 8, 5, &other));
  EXPECT_TRUE(other.pixels.empty());
  EXPECT_FALSE(DecodePicture(png.data(), png.size() / 2, 7, 5, &other));
}

// The avatar: a picture brush moved by a translate matrix fills a circle of
// 30 x 30 at the place of the matrix.
TEST(Win32Pictures, ImageBrushWithTranslateFillsTheAvatarCircle) {
  const std::vector<uint8_t> png = SolidPng(30, 30, kGreen);
  D2DPicture picture;
  ASSERT_TRUE(DecodePicture(png.data(), png.size(), 30, 30, &picture));
  Pixels pixels(100, 60);
  // The translation puts the picture's origin at the box corner (40, 10), so the 30 x 30 picture
  // fills the circle exactly.
  D2DBrushPaint avatar{0, &picture, D2D1::Matrix3x2F::Translation(40, 10)};
  FillRoundedBox(pixels.canvas(), &avatar, Box{40, 10, 70, 40}, 15, 15);
  // (41, 11) lies in the box's corner but outside the circle, so it stays white.
  ExpectPixels(pixels, {{55, 25, kGreen}, {41, 25, kGreen}, {55, 11, kGreen}, {41, 11, kWhite},
                        {69, 39, kWhite}, {39, 25, kWhite}});
}

TEST(Win32Pictures, ScaledCopyHasTheNewSize) {
  const std::vector<uint8_t> png = SolidPng(10, 10, kRed);
  D2DPicture picture, scaled;
  ASSERT_TRUE(DecodePicture(png.data(), png.size(), 10, 10, &picture));
  ASSERT_TRUE(ScalePicture(picture, 40, 20, &scaled));
  EXPECT_EQ(scaled.width, 40);
  EXPECT_EQ(scaled.height, 20);
}

DWriteFont ChatFont(float size = 18) {
  DWriteFont font;
  EXPECT_TRUE(CreateDWriteFont(u"微软雅黑", size, 0, &font));
  return font;
}

TEST(Win32Text, AMissingFamilyFallsBackToAnInstalledCjkFamily) {
  // The family name is looked up among installed families, and the result maps to itself.
  const std::u16string family = InstalledFamilyFor(u"微软雅黑");
  EXPECT_FALSE(family.empty());
  EXPECT_EQ(InstalledFamilyFor(family), family);
  EXPECT_NE(InstalledFamilyFor(u"No Such Family At All"), u"No Such Family At All");
  // A comma list with spaces yields its first installed entry.
  EXPECT_EQ(InstalledFamilyFor(u"No Such Family, " + family + u",Other"), family);
}

TEST(Win32Text, DrawsInItsColourInsideItsRectangle) {
  const DWriteFont font = ChatFont();
  Pixels pixels(200, 60);
  // The 0 is the format flags; text is drawn inside the box from (20, 10) to (180, 40).
  DrawDWriteText(pixels.canvas(), font, u"Hello 你好", kRed, 0, Box{20, 10, 180, 40});
  int red = 0;
  for (int y = 10; y < 40; ++y)
    for (int x = 20; x < 180; ++x)
      if (Pixels::Near(pixels.At(x, y), kRed, 60)) ++red;
  EXPECT_GT(red, 20);
  EXPECT_EQ(pixels.InkCount(0, 0, 200, 10), 0);
  EXPECT_EQ(pixels.InkCount(0, 40, 200, 60), 0);
  // The right margin from x = 180 to 200 is not checked.
  EXPECT_EQ(pixels.InkCount(0, 0, 20, 60), 0);
}

TEST(Win32Text, ChineseHasInk) {
  const DWriteFont font = ChatFont();
  Pixels pixels(120, 40);
  DrawDWriteText(pixels.canvas(), font, u"清屏", 0xFF000000, 0, Box{0, 0, 120, 40});
  EXPECT_GT(pixels.InkCount(0, 0, 60, 40), 30);
}

struct MeasureRow {
  const char16_t* text;
  uint32_t format;
  float maxWidth;
  int minLines, maxLines;
};

class Win32Measure : public ::testing::TestWithParam<MeasureRow> {};

TEST_P(Win32Measure, LinesAndWidthAgreeWithTheLimit) {
  const MeasureRow row = GetParam();
  const DWriteFont font = ChatFont();
  // The height of "Mg" on one line is the unit for counting lines: a measured height of 75 with a
  // 25-pixel line rounds to 3 lines.
  const TextExtent one = MeasureDWriteText(font, u"Mg", EXDT_SINGLELINE, 0, 0);
  const TextExtent size = MeasureDWriteText(font, row.text, row.format, row.maxWidth, 0);
  ASSERT_GT(one.height, 0);
  const int lines = int(size.height / one.height + 0.5);
  EXPECT_GE(lines, row.minLines);
  EXPECT_LE(lines, row.maxLines);
  // The width limit applies only when the text wraps.
  if (row.maxWidth > 0 && !(row.format & EXDT_SINGLELINE)) {
    EXPECT_LE(size.width, row.maxWidth);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Win32Measure,
    ::testing::Values(MeasureRow{u"short", 0, 300, 1, 1},
                      MeasureRow{u"one two three four five six seven eight", 0, 100, 3, 8},
                      MeasureRow{u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnop", 0, 80, 3, 10},
                      MeasureRow{u"你好你好你好你好你好你好你好你好", 0, 80, 3, 8},
                      MeasureRow{u"a\nb\nc", 0, 300, 3, 3},
                      MeasureRow{u"a\nb\nc", EXDT_SINGLELINE, 300, 1, 1}));

// What is measured at a width is what is drawn in a rectangle of that width:
// the ink stays inside the measured box.
TEST(Win32Text, DrawingStaysInsideTheMeasuredBox) {
  const DWriteFont font = ChatFont();
  const char16_t* text = u"The quick brown fox jumps over the lazy dog 我们一起去吃饭吧";
  const TextExtent size = MeasureDWriteText(font, text, 0, 150, 0);
  Pixels pixels(300, 300);
  // The rectangle is 50 pixels taller than measured, so any ink that spills below the measured
  // height would show up.
  DrawDWriteText(pixels.canvas(), font, text, 0xFF000000, 0,
                 Box{10, 10, 10 + float(size.width), 10 + float(size.height) + 50});
  EXPECT_GT(pixels.InkCount(10, 10, 10 + int(size.width), 10 + int(size.height)), 50);
  // 12 is the top offset of 10 plus 2 pixels of slack for antialiasing.
  EXPECT_EQ(pixels.InkCount(0, 12 + int(size.height), 300, 300), 0);
}

// A long run without break opportunities is laid out in bounded chunks and
// still measures within the caps.
TEST(Win32Text, HostileTextsStayWithinTheBounds) {
  const DWriteFont font = ChatFont(12);
  // A 200000-unit run of x has no break opportunities.
  const std::u16string run(200000, u'x');
  const TextExtent wrapped = MeasureDWriteText(font, run, 0, 300, 0);
  EXPECT_LE(wrapped.width, 300);
  EXPECT_LE(wrapped.height, 1000000);
  // A height above 1000 shows that the run was still wrapped over many lines at the width of 300.
  EXPECT_GT(wrapped.height, 1000);
  const TextExtent single = MeasureDWriteText(font, run, EXDT_SINGLELINE, 0, 0);
  EXPECT_GT(single.width, 1000);
  EXPECT_LT(single.height, 40);
  // A lone high surrogate between letters still yields a positive width.
  const std::u16string lone{u'a', char16_t(0xD800), u'b'};
  EXPECT_GT(MeasureDWriteText(font, lone, 0, 0, 0).width, 0);
}

// The backend's Quit leaves no COM object in the objects that outlive it
// (nothing is released later, at library unload); they make theirs again on
// their next use.
TEST(Win32Session, QuitLetsGoOfWhatEveryObjectHolds) {
  const BackendOps& ops = Backend();
  // The backend is initialised before any of its objects are made through ops.
  ASSERT_TRUE(ops.Init()) << ops.LastError();
  const std::u16string family = u"微软雅黑";
  BackendFont* font = ops.FontCreate(family.data(), int32_t(family.size()), 18, 0);
  const std::vector<uint8_t> png = SolidPng(10, 10, kGreen);
  BackendPicture* picture = ops.PictureDecode(png.data(), png.size());
  BackendSurface* surface = ops.SurfaceCreate(40, 20);
  ASSERT_NE(font, nullptr);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(surface, nullptr);
  BackendCanvas* canvas = ops.CanvasCreate(surface);
  BackendPaint paint;
  paint.picture = picture;
  // Painting with a picture paint is what makes the picture hold its drawing resource, which is
  // checked below.
  ops.FillRect(canvas, 0, 0, 10, 10, paint);
  ops.CanvasDestroy(canvas);
  const std::u16string text = u"ab";
  BackendLine* line = ops.LineCreate(font, text.data(), 2, 0, 0, 0);
  ASSERT_NE(line, nullptr);
  canvas = ops.CanvasCreate(surface);
  ops.LineDraw(canvas, line, 10, 10, 0xFF000000);
  ops.CanvasDestroy(canvas);
  // Each object must hold its Direct2D or DirectWrite resource before Quit, or the checks after it
  // would prove nothing.
  ASSERT_TRUE(font->font.format);
  ASSERT_TRUE(picture->picture.drawn);
  ASSERT_TRUE(line->layout);
  ASSERT_TRUE(line->mask.bitmap);

  ops.Quit();
  EXPECT_FALSE(font->font.format);
  EXPECT_FALSE(picture->picture.drawn);
  EXPECT_FALSE(line->layout);
  EXPECT_FALSE(line->mask.bitmap);
  EXPECT_FALSE(surface->d2d.target);
  EXPECT_FALSE(surface->d2d.bitmap);
  EXPECT_FALSE(surface->d2d.solid);
  // What the surface showed is still there, without Direct2D.
  int32_t w = 0, h = 0, stride = 0;
  const uint32_t* pixels = ops.SurfacePixels(surface, &w, &h, &stride);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 20);
  // The stride is in bytes, so dividing by 4 gives a row length in words; (5, 5) lies in the first
  // fill.
  EXPECT_EQ(pixels[5 * (stride / 4) + 5], kGreen);

  // After a second Init, each object remakes its resource on its next use.
  ASSERT_TRUE(ops.Init()) << ops.LastError();
  canvas = ops.CanvasCreate(surface);
  ops.FillRect(canvas, 20, 0, 30, 10, paint);
  ops.CanvasDestroy(canvas);
  EXPECT_TRUE(surface->d2d.target);
  EXPECT_TRUE(picture->picture.drawn);
  EXPECT_GT(ops.MeasureText(font, text.data(), 2, BackendTextFormat{}, 0, 0).width, 0);
  EXPECT_TRUE(font->font.format);
  pixels = ops.SurfacePixels(surface, &w, &h, &stride);
  EXPECT_EQ(pixels[5 * (stride / 4) + 5], kGreen);
  EXPECT_EQ(pixels[5 * (stride / 4) + 25], kGreen);
  // FillRect takes left, top, right, bottom: the second fill covers x = 20..30, so column 25 is
  // green and column 35 is still zero.
  EXPECT_EQ(pixels[5 * (stride / 4) + 35], 0u);  // never drawn: transparent
  ops.LineDestroy(line);
  ops.SurfaceDestroy(surface);
  ops.PictureRelease(picture);
  ops.FontDestroy(font);
  ops.Quit();
}

}  // namespace
