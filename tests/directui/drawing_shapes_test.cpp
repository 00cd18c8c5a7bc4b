// Fills, outlines, rounded rectangles and image brushes, checked by pixels.
#include <gtest/gtest.h>

#include "directui/include/exdui_export.h"
#include "tests/directui/drawing_support.h"

namespace {

using drawing_test::ExpectPixels;
using drawing_test::Surface;

// kWhite is the blank surface's colour, so white pixels mean untouched.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kBubble = 0xFF1A497D;

TEST(CanvasFill, FillsTheRectangleInTheBrushColour) {
  Surface surface(100, 60);
  const HEXHANDLE brush = _brush_create(kRed);
  EXPECT_EQ(_canvas_fillrect(surface.canvas(), brush, 10, 10, 50, 30), 1);
  // Right and bottom edges are exclusive. The rectangle 10..50 by 10..30 covers pixels 10..49 and
  // 10..29, so column 50 and row 30 stay white.
  ExpectPixels(surface, {{10, 10, kRed},
                         {49, 29, kRed},
                         {30, 20, kRed},
                         {9, 20, kWhite},
                         {50, 20, kWhite},
                         {30, 9, kWhite},
                         {30, 30, kWhite}});
  _brush_destroy(brush);
}

TEST(CanvasFill, ReversedEdgesFillTheSameRectangle) {
  Surface surface(100, 60);
  const HEXHANDLE brush = _brush_create(kRed);
  // Passing the corners in reverse order gives the same covered pixels.
  _canvas_fillrect(surface.canvas(), brush, 50, 30, 10, 10);
  ExpectPixels(surface, {{10, 10, kRed}, {49, 29, kRed}, {9, 20, kWhite}, {50, 20, kWhite}});
  _brush_destroy(brush);
}

TEST(CanvasFill, TranslucentColourBlends) {
  Surface surface(20, 20);
  const HEXHANDLE brush = _brush_create(0x80000000);
  _canvas_fillrect(surface.canvas(), brush, 0, 0, 20, 20);
  // Alpha 0x80 is 128/255 black over white, so each channel is 255 * (1 - 128/255) = 127 = 0x7F.
  ExpectPixels(surface, {{10, 10, 0xFF7F7F7F}});
  _brush_destroy(brush);
}

TEST(CanvasFill, SetColorReturnsTheOldColourAndRepaintsInTheNewOne) {
  Surface surface(40, 20);
  const HEXHANDLE brush = _brush_create(kRed);
  // The return value is the colour before the change.
  EXPECT_EQ(_brush_setcolor(brush, kBlue), kRed);
  _canvas_fillrect(surface.canvas(), brush, 0, 0, 20, 20);
  EXPECT_EQ(_brush_setcolor(brush, kRed), kBlue);
  // The third and fourth arguments are the right and bottom coordinates, not a size, so this fills
  // columns 20..39.
  _canvas_fillrect(surface.canvas(), brush, 20, 0, 40, 20);
  ExpectPixels(surface, {{5, 5, kBlue}, {30, 5, kRed}});
  _brush_destroy(brush);
}

// The input box's erase: an outline of width 1 on the rectangle, then the
// same rectangle filled white over it.
TEST(CanvasOutline, IsCentredOnTheEdges) {
  Surface surface(100, 60);
  const HEXHANDLE brush = _brush_create(kBlue);
  EXPECT_EQ(_canvas_drawrect(surface.canvas(), brush, 20, 20, 80, 40, 2.0f, 0), 1);
  // A width-2 stroke is centred on each edge. The left edge at 20 covers pixels 19 and 20 while 18
  // and 21 stay white, the right edge at 80 covers 79 and 80, and corner pixel (19,19) is covered
  // too.
  ExpectPixels(surface, {{19, 30, kBlue},
                         {20, 30, kBlue},
                         {18, 30, kWhite},
                         {21, 30, kWhite},
                         {50, 19, kBlue},
                         {50, 20, kBlue},
                         {50, 21, kWhite},
                         {50, 30, kWhite},
                         {80, 30, kBlue},
                         {79, 30, kBlue},
                         {81, 30, kWhite},
                         {50, 40, kBlue},
                         {19, 19, kBlue},
                         {80, 40, kBlue}});
  _brush_destroy(brush);
}

TEST(CanvasOutline, ZeroWidthDrawsNothing) {
  Surface surface(40, 40);
  const HEXHANDLE brush = _brush_create(kBlue);
  EXPECT_EQ(_canvas_drawrect(surface.canvas(), brush, 5, 5, 30, 30, 0.0f, 0), 1);
  // A zero width still returns 1 but leaves no ink.
  EXPECT_TRUE(surface.InkBox().empty());
  _brush_destroy(brush);
}

TEST(CanvasRoundedRect, CornersAreRoundAndAntiAliased) {
  Surface surface(80, 60);
  const HEXHANDLE brush = _brush_create(0xFF000000);
  EXPECT_EQ(_canvas_fillroundedrect(surface.canvas(), brush, 10, 10, 70, 50, 10, 10), 1);
  // Corner pixels lie outside the radius-10 arcs and stay white. The edge midpoints and (20,11),
  // just past the arc, are filled.
  ExpectPixels(surface, {{10, 10, kWhite},
                         {69, 10, kWhite},
                         {10, 49, kWhite},
                         {69, 49, kWhite},
                         {40, 30, 0xFF000000},
                         {40, 10, 0xFF000000},
                         {10, 30, 0xFF000000},
                         {20, 11, 0xFF000000}});
  _brush_destroy(brush);
  // The checks above still ran, and only the partial-coverage count below is skipped.
  if (drawing_test::RunningUnderWine()) {
    GTEST_SKIP() << "the corners' anti-aliasing: wine's Direct2D fills without it";
  }
  // Along the arc of the top-left corner some pixels are only partly covered.
  int partial = 0;
  for (int y = 10; y < 20; ++y) {
    for (int x = 10; x < 20; ++x) {
      // Black on white makes every channel equal, so green serves as the grey level. Values
      // strictly between 40 and 215 count as partly covered.
      const int grey = surface.At(x, y).g;
      partial += (grey > 40 && grey < 215) ? 1 : 0;
    }
  }
  EXPECT_GE(partial, 4);
}

TEST(CanvasRoundedRect, RadiiLargerThanHalfTheSideMakeAnEllipse) {
  Surface surface(60, 40);
  const HEXHANDLE brush = _brush_create(kBubble);
  // Radii beyond half the sides fill an ellipse inscribed in the 60 x 40 box. Corner pixels (1,1)
  // and (58,38) fall outside it, while edge midpoints fall inside.
  _canvas_fillroundedrect(surface.canvas(), brush, 0, 0, 60, 40, 500, 500);
  ExpectPixels(
      surface,
      {{30, 20, kBubble}, {1, 1, kWhite}, {58, 38, kWhite}, {30, 1, kBubble}, {1, 20, kBubble}});
  _brush_destroy(brush);
}

TEST(CanvasRoundedRect, ZeroRadiiFillTheWholeRectangle) {
  Surface surface(40, 40);
  const HEXHANDLE brush = _brush_create(kBubble);
  // A zero or negative radius gives square corners.
  _canvas_fillroundedrect(surface.canvas(), brush, 5, 5, 35, 35, 0, -3);
  ExpectPixels(surface, {{5, 5, kBubble}, {34, 34, kBubble}, {4, 4, kWhite}});
  _brush_destroy(brush);
}

HEXHANDLE DecodeOrFail(const std::vector<uint8_t>& bytes) {
  HEXHANDLE image = 0;
  // EXPECT rather than ASSERT lets the test go on with 0 after a failed decode.
  EXPECT_EQ(_img_createfrommemory(bytes.data(), intptr_t(bytes.size()), &image), 1);
  EXPECT_NE(image, 0);
  return image;
}

// The avatar as the transcript draws it: an image brush moved to the
// avatar's corner, a 30 x 30 rounded rectangle of radius 15.
TEST(ImageBrush, DrawsACircleOfThePicture) {
  Surface surface(100, 60);
  const HEXHANDLE image = DecodeOrFail(drawing_test::SolidPng(30, 30, kRed));
  const HEXHANDLE brush = _brush_createfromimg(image);
  const HEXHANDLE matrix = _matrix_create();
  // The translation equals the rectangle's top-left, so the 30 x 30 picture's origin lands at
  // (40,10) and covers the rectangle exactly.
  EXPECT_EQ(_matrix_translate(matrix, 40, 10), 1);
  EXPECT_EQ(_brush_settransform(brush, matrix), 1);
  _matrix_destroy(matrix);  // the brush keeps its own copy
  EXPECT_EQ(_canvas_fillroundedrect(surface.canvas(), brush, 40, 10, 70, 40, 15, 15), 1);
  // The circle has centre (55,25) and radius 15. (41,25) lies 14 from the centre and is red, while
  // (43,13) lies about 17 away and is white.
  ExpectPixels(surface, {{55, 25, kRed},
                         {55, 11, kRed},
                         {41, 25, kRed},
                         {68, 25, kRed},
                         {55, 38, kRed},
                         {40, 10, kWhite},
                         {69, 10, kWhite},
                         {40, 39, kWhite},
                         {69, 39, kWhite},
                         {43, 13, kWhite},
                         {39, 25, kWhite},
                         {71, 25, kWhite}});
  // The ink box equals the rectangle, with exclusive right and bottom at 70 and 40.
  const auto ink = surface.InkBox();
  EXPECT_EQ(ink.left, 40);
  EXPECT_EQ(ink.top, 10);
  EXPECT_EQ(ink.right, 70);
  EXPECT_EQ(ink.bottom, 40);
  _brush_destroy(brush);
  _img_destroy(image);
}

// A picture with a red left half and a blue right half shows where the
// brush puts its top-left corner.
std::vector<uint8_t> HalvesPng() {
  // Columns 0..9 are red and 10..19 blue.
  return test_shell::PicturePng(20, 20, [](int32_t x, int32_t) { return x < 10 ? kRed : kBlue; });
}

TEST(ImageBrush, TopLeftSitsAtTheTranslatedOrigin) {
  Surface surface(80, 40);
  const HEXHANDLE image = DecodeOrFail(HalvesPng());
  const HEXHANDLE brush = _brush_createfromimg(image);
  const HEXHANDLE matrix = _matrix_create();
  _matrix_translate(matrix, 20, 5);
  _matrix_translate(matrix, 10, 5);  // translations add up: (30, 10)
  _brush_settransform(brush, matrix);
  _matrix_destroy(matrix);
  // The fill covers 30..50. With the origin at x = 30, columns 30..39 show the red half and 40..49
  // the blue half.
  _canvas_fillrect(surface.canvas(), brush, 30, 10, 50, 30);
  ExpectPixels(surface, {{30, 10, kRed},
                         {39, 29, kRed},
                         {40, 10, kBlue},
                         {49, 29, kBlue},
                         {29, 20, kWhite},
                         {50, 20, kWhite}});
  _brush_destroy(brush);
  _img_destroy(image);
}

TEST(ImageBrush, OutlivesItsImage) {
  Surface surface(40, 40);
  const HEXHANDLE image = DecodeOrFail(drawing_test::SolidPng(10, 10, kBlue));
  const HEXHANDLE brush = _brush_createfromimg(image);
  EXPECT_EQ(_img_destroy(image), 1);
  // The brush keeps the picture's pixels after its image handle is destroyed.
  _canvas_fillrect(surface.canvas(), brush, 0, 0, 10, 10);
  ExpectPixels(surface, {{5, 5, kBlue}});
  EXPECT_EQ(_brush_setcolor(brush, kRed), 0u);  // an image brush has no colour
  _brush_destroy(brush);
}

TEST(CanvasClip, DrawingOutsideTheClipTouchesNothing) {
  Surface surface(60, 60);
  // The clip is set straight on the backend target and limits drawing to 0..30 on both axes.
  exdui::Backend().CanvasClipRect(surface.target(), 0, 0, 30, 30);
  const HEXHANDLE brush = _brush_create(kRed);
  EXPECT_EQ(_canvas_fillrect(surface.canvas(), brush, 40, 40, 60, 60), 1);
  // This rounded rectangle starts at x = 35, wholly right of the clip, so it draws nothing yet
  // still returns 1.
  EXPECT_EQ(_canvas_fillroundedrect(surface.canvas(), brush, 35, 0, 60, 20, 5, 5), 1);
  EXPECT_TRUE(surface.InkBox().empty());
  // Straddling the clip, only the inside shows.
  _canvas_fillrect(surface.canvas(), brush, 20, 20, 60, 60);
  // Only 20..29 on each axis, inside the clip, is filled.
  ExpectPixels(surface, {{25, 25, kRed}, {35, 35, kWhite}});
  _brush_destroy(brush);
}

}  // namespace
