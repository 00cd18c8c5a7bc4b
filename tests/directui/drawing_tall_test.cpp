// Drawing far from the origin: a canvas on an object millions of pixels tall,
// scrolled so that only a strip near its bottom shows, draws shapes, pictures
// and text there exactly as it does near the origin.
#include <gtest/gtest.h>

#include <vector>

#include "directui/include/exdui_export.h"
#include "tests/directui/drawing_support.h"
#include "tests/support/failure_screenshot.h"

namespace {

using drawing_test::Near;
using drawing_test::SolidPng;
using drawing_test::Surface;

constexpr uint32_t kBlue = 0xFF1A497D;
constexpr uint32_t kRed = 0xFFE02020;
constexpr uint32_t kWhite = 0xFFFFFFFF;

struct TallCase {
  const char* name;
  double scrolled;  // how far the object's top lies above the surface
};

class TallObject : public testing::TestWithParam<TallCase> {};

// Everything below is drawn in the object's coordinates: y = scrolled is the
// surface's top row.
TEST_P(TallObject, ShapesPicturesAndTextNearTheClipAreDrawn) {
  const double y = GetParam().scrolled;
  Surface surface(200, 100);
  exdui::Backend().CanvasTranslate(surface.target(), 0, -y);
  const HEXHANDLE canvas = surface.canvas();
  const auto Y = [y](double dy) { return static_cast<float>(y + dy); };

  // A rounded bubble entirely inside the surface.
  const HEXHANDLE blue = _brush_create(kBlue);
  EXPECT_EQ(_canvas_fillroundedrect(canvas, blue, 50, Y(10), 150, Y(40), 5, 5), 1);
  // A rectangle from far above the object's top to far below the surface.
  const HEXHANDLE red = _brush_create(kRed);
  EXPECT_EQ(_canvas_fillrect(canvas, red, 0, -5.0e6f, 10, Y(1.0e7)), 1);
  // A round avatar: a picture brush moved to the circle's corner.
  HEXHANDLE image = 0;
  const std::vector<uint8_t> png = SolidPng(30, 30, kBlue);
  ASSERT_EQ(_img_createfrommemory(png.data(), intptr_t(png.size()), &image), 1);
  const HEXHANDLE pictureBrush = _brush_createfromimg(image);
  const HEXHANDLE matrix = _matrix_create();
  _matrix_translate(matrix, 160, Y(50));
  _brush_settransform(pictureBrush, matrix);
  EXPECT_EQ(_canvas_fillroundedrect(canvas, pictureBrush, 160, Y(50), 190, Y(80), 15, 15), 1);
  // Text in a box that starts far above the surface: its lines inside show.
  EXPECT_EQ(_canvas_drawtext(canvas, 0, 0xFF000000, u"MMMM", -1, 0x20, 50, Y(55), 150, Y(80)), 1);

  EXPECT_TRUE(Near(surface.At(100, 25), kBlue)) << drawing_test::Describe(surface.At(100, 25));
  EXPECT_TRUE(Near(surface.At(50, 10), kWhite, 40)) << "the corner is round";
  EXPECT_TRUE(Near(surface.At(100, 45), kWhite)) << "the bubble ends at 40";
  EXPECT_TRUE(Near(surface.At(5, 0), kRed)) << drawing_test::Describe(surface.At(5, 0));
  EXPECT_TRUE(Near(surface.At(5, 99), kRed));
  EXPECT_TRUE(Near(surface.At(12, 50), kWhite));
  EXPECT_TRUE(Near(surface.At(175, 65), kBlue, 4)) << drawing_test::Describe(surface.At(175, 65));
  EXPECT_TRUE(Near(surface.At(161, 51), kWhite, 40)) << "the avatar is cut round";
  EXPECT_GT(surface.CountNear(0xFF000000, 60, 50, 55, 150, 80), 20) << "the text shows";
  EXPECT_EQ(surface.CountNear(0xFF000000, 60, 150, 0, 200, 100), 0) << "text stays in its box";
  test_shell::SaveScreenshotIfFailed("tall_object", surface.View());

  _brush_destroy(pictureBrush);
  _matrix_destroy(matrix);
  _img_destroy(image);
  _brush_destroy(red);
  _brush_destroy(blue);
}

INSTANTIATE_TEST_SUITE_P(
    Drawing, TallObject,
    testing::Values(TallCase{"NearTheOrigin", 0}, TallCase{"AtTwoMillion", 2.1e6},
                    TallCase{"AtFourMillion", 4.2e6}, TallCase{"AtFiveMillion", 5.3e6},
                    TallCase{"AtNineMillion", 9.0e6}),
    [](const testing::TestParamInfo<TallCase>& info) { return std::string(info.param.name); });

}  // namespace
