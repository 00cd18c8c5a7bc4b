// Pictures decoded once: the same bytes, or the same picture scaled to the
// same size, share their pixels across distinct handles; destroying one
// handle leaves the others drawing; the cache stays within its bound; and a
// picture that fails to decode is never kept.
#include <gtest/gtest.h>

#include <vector>

#include "directui/core/image.h"
#include "directui/core/picture_cache.h"
#include "directui/include/exdui_export.h"
#include "tests/directui/drawing_support.h"
#include "tests/support/failure_screenshot.h"

namespace {

using drawing_test::Near;
using drawing_test::SolidJpeg;
using drawing_test::SolidPng;
using drawing_test::Surface;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kBlue = 0xFF2050E0;

class PictureCacheTest : public testing::Test {
 protected:
  void SetUp() override { exdui::ClearPictureCache(); }
  void TearDown() override { exdui::ClearPictureCache(); }
};

HEXHANDLE Decode(const Bytes& bytes) {
  HEXHANDLE image = 0;
  _img_createfrommemory(bytes.data(), intptr_t(bytes.size()), &image);
  return image;
}

HEXHANDLE ScaleOf(HEXHANDLE image, int32_t width, int32_t height) {
  HEXHANDLE scaled = 0;
  _img_scale(image, width, height, &scaled);
  return scaled;
}

exdui::BackendPicture* PixelsOf(HEXHANDLE image) {
  const exdui::Image* record = exdui::ImageFromHandle(image);
  return record != nullptr ? record->picture : nullptr;
}

// The colour the image paints at the centre of a 20 x 20 square.
drawing_test::Rgba Painted(HEXHANDLE image) {
  Surface surface(20, 20);
  const HEXHANDLE brush = _brush_createfromimg(image);
  _canvas_fillrect(surface.canvas(), brush, 0, 0, 20, 20);
  _brush_destroy(brush);
  return surface.At(10, 10);
}

TEST_F(PictureCacheTest, SameBytesAndSameScaleSharePixelsBehindDistinctHandles) {
  for (const Bytes& bytes : {SolidPng(64, 64, kBlue), SolidJpeg(64, 64, kBlue)}) {
    exdui::ClearPictureCache();
    const exdui::PictureCacheCounts before = exdui::PictureCacheCountsNow();
    const HEXHANDLE first = Decode(bytes);
    const Bytes copy = bytes;  // equal bytes at another address
    const HEXHANDLE second = Decode(copy);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second) << "each call gives its own handle";
    EXPECT_EQ(PixelsOf(first), PixelsOf(second)) << "the bytes were decoded twice";

    const HEXHANDLE small = ScaleOf(first, 30, 30);
    const HEXHANDLE again = ScaleOf(second, 30, 30);
    const HEXHANDLE other = ScaleOf(first, 31, 30);
    ASSERT_NE(small, 0);
    EXPECT_NE(small, again);
    EXPECT_EQ(PixelsOf(small), PixelsOf(again)) << "the same size was scaled twice";
    EXPECT_NE(PixelsOf(small), PixelsOf(other)) << "another size has its own pixels";
    int32_t w = 0, h = 0;
    _img_getsize(other, &w, &h);
    EXPECT_EQ(w, 31);

    const exdui::PictureCacheCounts after = exdui::PictureCacheCountsNow();
    EXPECT_EQ(after.decodeMisses - before.decodeMisses, 1u);
    EXPECT_EQ(after.decodeHits - before.decodeHits, 1u);
    EXPECT_EQ(after.scaleMisses - before.scaleMisses, 2u);
    EXPECT_EQ(after.scaleHits - before.scaleHits, 1u);
    for (HEXHANDLE image : {first, second, small, again, other}) EXPECT_EQ(_img_destroy(image), 1);
  }
}

TEST_F(PictureCacheTest, DestroyingOneHandleLeavesTheOthersDrawing) {
  const Bytes png = SolidPng(16, 16, kBlue);
  const HEXHANDLE first = Decode(png);
  const HEXHANDLE second = Decode(png);
  const HEXHANDLE scaledFirst = ScaleOf(first, 8, 8);
  const HEXHANDLE scaledSecond = ScaleOf(second, 8, 8);
  ASSERT_EQ(PixelsOf(scaledFirst), PixelsOf(scaledSecond));
  // A brush made before the destruction keeps showing the picture too.
  const HEXHANDLE brush = _brush_createfromimg(scaledSecond);

  EXPECT_EQ(_img_destroy(first), 1);
  EXPECT_EQ(_img_destroy(scaledFirst), 1);
  EXPECT_EQ(_img_getsize(first, nullptr, nullptr), 0) << "the destroyed handle is stale";
  // Even with the cache emptied, the remaining handles hold their pixels.
  exdui::ClearPictureCache();
  EXPECT_TRUE(Near(Painted(second), kBlue, 4)) << drawing_test::Describe(Painted(second));
  EXPECT_TRUE(Near(Painted(scaledSecond), kBlue, 4));
  EXPECT_EQ(_img_destroy(scaledSecond), 1);
  Surface surface(20, 20);
  _canvas_fillrect(surface.canvas(), brush, 0, 0, 20, 20);
  EXPECT_TRUE(Near(surface.At(4, 4), kBlue, 4)) << drawing_test::Describe(surface.At(4, 4));
  test_shell::SaveScreenshotIfFailed("picture_cache", surface.View());
  _brush_destroy(brush);
  EXPECT_EQ(_img_destroy(second), 1);
}

TEST_F(PictureCacheTest, StaysWithinItsBoundAndKeepsEveryHandleDrawing) {
  // Forty different 512 x 512 pictures (1 MiB of pixels each) pass the bound.
  std::vector<HEXHANDLE> images;
  std::vector<uint32_t> colours;
  for (int i = 0; i < 40; ++i) {
    const uint32_t colour = 0xFF000000u | uint32_t(i * 6) << 16 | 0x8040;
    const HEXHANDLE image = Decode(SolidPng(512, 512, colour));
    ASSERT_NE(image, 0) << i;
    images.push_back(image);
    colours.push_back(colour);
    EXPECT_LE(exdui::PictureCacheCountsNow().bytes, exdui::kPictureCacheBytes) << i;
  }
  const exdui::PictureCacheCounts counts = exdui::PictureCacheCountsNow();
  EXPECT_LT(counts.entries, 40u) << "nothing was let go";
  EXPECT_GT(counts.entries, 0u);
  for (size_t i = 0; i < images.size(); ++i) {
    EXPECT_TRUE(Near(Painted(images[i]), colours[i], 2)) << i;
    _img_destroy(images[i]);
  }
}

TEST_F(PictureCacheTest, APictureThatFailsToDecodeIsNotKept) {
  // A well-formed structure whose compressed pixels are damaged: the header
  // passes, the decoder refuses, every time.
  Bytes png = SolidPng(32, 32, kBlue);
  size_t idat = 0;
  for (size_t i = 8; i + 4 < png.size(); ++i) {
    if (png[i] == 'I' && png[i + 1] == 'D' && png[i + 2] == 'A' && png[i + 3] == 'T') idat = i;
  }
  ASSERT_NE(idat, 0u);
  for (size_t i = idat + 4; i < idat + 12 && i < png.size(); ++i) png[i] ^= 0x5A;
  const uint64_t hitsBefore = exdui::PictureCacheCountsNow().decodeHits;
  for (int attempt = 0; attempt < 2; ++attempt) {
    HEXHANDLE image = 777;
    EXPECT_EQ(_img_createfrommemory(png.data(), intptr_t(png.size()), &image), 0) << attempt;
    EXPECT_EQ(image, 0);
    EXPECT_EQ(exdui::PictureCacheCountsNow().entries, 0u) << attempt;
  }
  EXPECT_EQ(exdui::PictureCacheCountsNow().decodeHits, hitsBefore);
  // The intact picture still decodes, and is kept.
  const HEXHANDLE good = Decode(SolidPng(32, 32, kBlue));
  EXPECT_NE(good, 0);
  EXPECT_EQ(exdui::PictureCacheCountsNow().entries, 1u);
  EXPECT_TRUE(Near(Painted(good), kBlue, 4));
  _img_destroy(good);
}

}  // namespace
