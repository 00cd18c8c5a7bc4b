// Pictures: decoding PNG and JPEG from memory, refusing what is too large,
// empty, truncated or not a picture before anything large is allocated, and
// smooth scaling.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "directui/core/picture_header.h"
#include "directui/include/exdui_export.h"
#include "tests/directui/drawing_support.h"

namespace {

using drawing_test::Near;
using drawing_test::SolidJpeg;
using drawing_test::SolidPng;
using drawing_test::Surface;
using Bytes = std::vector<uint8_t>;

// Opaque green in ARGB order, used for every generated picture.
constexpr uint32_t kGreen = 0xFF20C040;

TEST(ImageDecode, PngAndJpegGiveTheirSizeAndColours) {
  // The same picture in both formats, so one loop body checks each decoder.
  for (const Bytes& bytes : {SolidPng(30, 20, kGreen), SolidJpeg(30, 20, kGreen)}) {
    ASSERT_FALSE(bytes.empty());
    HEXHANDLE image = 0;
    ASSERT_EQ(_img_createfrommemory(bytes.data(), intptr_t(bytes.size()), &image), 1);
    int32_t w = 0, h = 0;
    EXPECT_EQ(_img_getsize(image, &w, &h), 1);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
    Surface surface(40, 30);
    const HEXHANDLE brush = _brush_createfromimg(image);
    _canvas_fillrect(surface.canvas(), brush, 0, 0, 30, 20);
    // The tolerance of 12 allows for JPEG's lossy colours; the PNG is held to it too.
    EXPECT_TRUE(Near(surface.At(15, 10), kGreen, 12)) << drawing_test::Describe(surface.At(15, 10));
    // Outside the 30 by 20 fill the surface stays white.
    EXPECT_TRUE(Near(surface.At(35, 25), 0xFFFFFFFF));
    _brush_destroy(brush);
    EXPECT_EQ(_img_destroy(image), 1);
    // Destroying retires the handle, so using it again gives 0.
    EXPECT_EQ(_img_getsize(image, &w, &h), 0) << "a destroyed image is stale";
  }
}

// The tests' own PNG writer against the library's decoder: a picture larger
// than one stored block, every pixel telling where it is.
TEST(ImageDecode, ThePngWriterOfTheTestsRoundTripsExactly) {
  // Each row is 200 * 4 = 800 bytes plus one filter byte, and 801 * 120 = 96,120, more than the
  // 65,535 bytes one stored deflate block can hold.
  constexpr int32_t kW = 200, kH = 120;  // 96,120 bytes of rows: two stored blocks
  auto colourAt = [](int32_t x, int32_t y) {
    // Red holds x, green holds y and blue holds (x + y) & 0xFF; x below 200 and y below 120 each
    // fit in a byte, so every pixel's colour gives back its place.
    return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((x + y) & 0xFF);
  };
  const Bytes png = test_shell::PicturePng(kW, kH, colourAt);
  HEXHANDLE image = 0;
  ASSERT_EQ(_img_createfrommemory(png.data(), intptr_t(png.size()), &image), 1);
  Surface surface(kW, kH);
  const HEXHANDLE brush = _brush_createfromimg(image);
  _canvas_fillrect(surface.canvas(), brush, 0, 0, kW, kH);
  for (const auto& [x, y] : {std::pair{0, 0}, {199, 0}, {0, 119}, {199, 119}, {123, 77}, {64, 100}}) {
    // The tolerance is 0 because PNG is lossless, so any difference is a decode error.
    EXPECT_TRUE(Near(surface.At(x, y), colourAt(x, y), 0))
        << x << "," << y << ": " << drawing_test::Describe(surface.At(x, y));
  }
  _brush_destroy(brush);
  _img_destroy(image);
}

TEST(ImageDecode, TranslucentPngIsPremultiplied) {
  const Bytes png = SolidPng(4, 4, 0x80FF0000);
  HEXHANDLE image = 0;
  ASSERT_EQ(_img_createfrommemory(png.data(), intptr_t(png.size()), &image), 1);
  Surface surface(4, 4);
  const HEXHANDLE brush = _brush_createfromimg(image);
  _canvas_fillrect(surface.canvas(), brush, 0, 0, 4, 4);
  // Half-transparent red over white keeps red at 255 and gives green and blue 255 * (1 − 128/255)
  // ≈ 127, so 0xFFFF7F7F, within 3.
  EXPECT_TRUE(Near(surface.At(2, 2), 0xFFFF7F7F, 3)) << drawing_test::Describe(surface.At(2, 2));
  _brush_destroy(brush);
  _img_destroy(image);
}

size_t FindMarker(const Bytes& jpeg, uint8_t marker) {
  // The search starts at 2 to pass the start-of-image marker, so a result of 0 can mean not found.
  for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i;
  }
  return 0;
}

Bytes JpegWithSize(int width, int height) {
  Bytes jpeg = SolidJpeg(16, 16, kGreen);
  // The baseline start-of-frame marker, whose segment holds the picture size.
  const size_t sof = FindMarker(jpeg, 0xC0);
  EXPECT_NE(sof, 0u);
  // After the marker come a two-byte length and a one-byte precision, then height and width as
  // big-endian 16-bit values at offsets 5 to 8; only the header changes, and the compressed data
  // stay 16 by 16.
  jpeg[sof + 5] = uint8_t(height >> 8);
  jpeg[sof + 6] = uint8_t(height);
  jpeg[sof + 7] = uint8_t(width >> 8);
  jpeg[sof + 8] = uint8_t(width);
  return jpeg;
}

Bytes PngWithSize(uint32_t width, uint32_t height) {
  Bytes png = SolidPng(16, 16, kGreen);
  for (int i = 0; i < 4; ++i) {
    // 8 signature bytes, 4 length bytes and the 4-byte chunk type put the header's big-endian
    // width at bytes 16 to 19 and its height at 20 to 23.
    png[16 + i] = uint8_t(width >> (24 - 8 * i));
    png[20 + i] = uint8_t(height >> (24 - 8 * i));
  }
  return png;
}

Bytes Truncated(Bytes bytes, size_t keep) {
  // std::min keeps a keep larger than the data from growing it.
  bytes.resize(std::min(keep, bytes.size()));
  return bytes;
}

Bytes RandomBytes(size_t n, uint32_t seed) {
  // The fixed seed feeds the decoder the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(seed);
  Bytes bytes(n);
  for (auto& b : bytes) b = uint8_t(random());
  return bytes;
}

Bytes WithHeader(Bytes header, size_t n) {
  Bytes rest = RandomBytes(n, 7);
  header.insert(header.end(), rest.begin(), rest.end());
  return header;
}

struct RefusedCase {
  const char* name;
  // Builds the input; name becomes the test's suffix through the name lambda of the instantiation.
  Bytes (*make)();
};

long PeakKilobytes() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  // The peak working set comes in bytes and is converted to kilobytes.
  return long(counters.PeakWorkingSetSize / 1024);
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports this value in kilobytes.
  return usage.ru_maxrss;
#endif
}

class RefusedPicture : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPicture, GivesANullHandleQuicklyAndAllocatesNothingLarge) {
  const Bytes bytes = GetParam().make();
  // The peak is a high-water mark, so the difference below grows only if the refusal pushed memory
  // past the earlier peak.
  const long peakBefore = PeakKilobytes();
  const auto start = std::chrono::steady_clock::now();
  // Preset to a non-zero value, so the test proves that a refusal writes 0 instead of leaving the
  // output alone.
  HEXHANDLE image = 12345;
  EXPECT_EQ(_img_createfrommemory(bytes.data(), intptr_t(bytes.size()), &image), 0);
  EXPECT_EQ(image, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 1.0) << "refusing took long: it decoded";
  // 64 * 1024 kilobytes is 64 MiB.
  EXPECT_LT(PeakKilobytes() - peakBefore, 64 * 1024) << "refusing allocated much memory";
  // Drawing with what came back draws nothing.
  Surface surface(20, 20);
  const HEXHANDLE brush = _brush_createfromimg(image);
  // A null image gives a null brush, and filling with that brush fails and leaves no ink.
  EXPECT_EQ(brush, 0);
  EXPECT_EQ(_canvas_fillroundedrect(surface.canvas(), brush, 0, 0, 20, 20, 10, 10), 0);
  EXPECT_TRUE(surface.InkBox().empty());
}

// Each case is refused: sizes that are too large or zero, data cut short, markers with nothing
// between them, a header of another format, or random bytes.
INSTANTIATE_TEST_SUITE_P(
    Pictures, RefusedPicture,
    testing::Values(
        RefusedCase{"Jpeg30000x30000", [] { return JpegWithSize(30000, 30000); }},
        RefusedCase{"Jpeg0x0", [] { return JpegWithSize(0, 0); }},
        RefusedCase{"Jpeg5000x4000", [] { return JpegWithSize(5000, 4000); }},  // 20 megapixels
        RefusedCase{"JpegTruncated",
                    [] {
                      Bytes j = SolidJpeg(64, 64, kGreen);
                      return Truncated(j, j.size() / 2);
                    }},
        RefusedCase{"JpegWithoutEnd",
                    [] {
                      Bytes j = SolidJpeg(64, 64, kGreen);
                      // Drops the last two bytes, where a JPEG's end marker sits.
                      return Truncated(j, j.size() - 2);
                    }},
        RefusedCase{"JpegHeaderOnly", [] { return Truncated(SolidJpeg(64, 64, kGreen), 20); }},
        RefusedCase{"JpegBareMarkers",
                    [] {
                      // Start and end markers with no frame between them.
                      return Bytes{0xFF, 0xD8, 0xFF, 0xD9};
                    }},
        RefusedCase{"Png30000x30000", [] { return PngWithSize(30000, 30000); }},
        RefusedCase{"Png0x16", [] { return PngWithSize(0, 16); }},
        RefusedCase{"PngHugeWidth", [] { return PngWithSize(0x80000000u, 1); }},
        RefusedCase{"PngTruncated",
                    [] {
                      Bytes p = SolidPng(64, 64, kGreen);
                      // 12 bytes is the size of an empty final chunk: its length, type and
                      // checksum.
                      return Truncated(p, p.size() - 12);
                    }},
        RefusedCase{"PngSignatureOnly", [] { return Truncated(SolidPng(8, 8, kGreen), 8); }},
        RefusedCase{"RandomBytes", [] { return RandomBytes(4096, 1); }},
        RefusedCase{"RandomAfterJpegStart",
                    [] {
                      // Random bytes follow the JPEG start marker, so only the first bytes look
                      // right.
                      return WithHeader({0xFF, 0xD8, 0xFF}, 2048);
                    }},
        RefusedCase{"RandomAfterPngSignature",
                    [] {
                      return WithHeader({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, 2048);
                    }},
        RefusedCase{"Gif",
                    [] {
                      // A GIF header for a 16 by 16 picture, a format the test expects the loader
                      // to refuse.
                      return WithHeader({'G', 'I', 'F', '8', '9', 'a', 0x10, 0, 0x10, 0}, 64);
                    }},
        RefusedCase{"OneByte", [] { return Bytes{0xFF}; }}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Null data, zero or negative lengths and a null output pointer are each refused.
TEST(ImageDecode, RefusesNullDataAndLengths) {
  const Bytes png = SolidPng(4, 4, kGreen);
  HEXHANDLE image = 99;
  EXPECT_EQ(_img_createfrommemory(nullptr, 100, &image), 0);
  // The first refusal already zeroed the output, so the later checks rely on 0 staying there.
  EXPECT_EQ(image, 0);
  EXPECT_EQ(_img_createfrommemory(png.data(), 0, &image), 0);
  EXPECT_EQ(_img_createfrommemory(png.data(), -5, &image), 0);
  // With no place to write a handle, the call fails even though the data are sound.
  EXPECT_EQ(_img_createfrommemory(png.data(), intptr_t(png.size()), nullptr), 0);
  EXPECT_EQ(image, 0);
}

TEST(ImageHeader, ReadsTheDimensionsOfBothFormats) {
  exdui::PictureHeader header;
  const Bytes png = SolidPng(31, 17, kGreen);
  // Only the header is read, so a size too large to decode can still be reported.
  ASSERT_TRUE(exdui::ReadPictureHeader(png.data(), png.size(), &header));
  EXPECT_EQ(header.format, exdui::PictureFormat::Png);
  EXPECT_EQ(header.width, 31);
  EXPECT_EQ(header.height, 17);
  const Bytes jpeg = JpegWithSize(30000, 20000);
  ASSERT_TRUE(exdui::ReadPictureHeader(jpeg.data(), jpeg.size(), &header));
  EXPECT_EQ(header.format, exdui::PictureFormat::Jpeg);
  EXPECT_EQ(header.width, 30000);
  EXPECT_EQ(header.height, 20000);
  // 4096 by 4096 is allowed, but one more column is not, and a width of 16,385 is refused even
  // with one row.
  EXPECT_FALSE(exdui::PictureSizeAllowed(30000, 20000));
  EXPECT_TRUE(exdui::PictureSizeAllowed(4096, 4096));
  EXPECT_FALSE(exdui::PictureSizeAllowed(4097, 4096));
  EXPECT_FALSE(exdui::PictureSizeAllowed(16385, 1));
}

TEST(ImageScale, MakesASmoothCopyOfTheNewSize) {
  // Black left half, white right half: scaled up, the border is a ramp.
  const Bytes png = test_shell::PicturePng(
      4, 4, [](int32_t x, int32_t) { return x < 2 ? 0xFF000000u : 0xFFFFFFFFu; });
  HEXHANDLE image = 0, scaled = 0;
  ASSERT_EQ(_img_createfrommemory(png.data(), intptr_t(png.size()), &image), 1);
  // Scaling 4 by 4 to 40 by 8 stretches ten times across, so the black/white edge at source column
  // 2 lands near column 20.
  ASSERT_EQ(_img_scale(image, 40, 8, &scaled), 1);
  int32_t w = 0, h = 0;
  _img_getsize(scaled, &w, &h);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 8);
  Surface surface(40, 8);
  const HEXHANDLE brush = _brush_createfromimg(scaled);
  _canvas_fillrect(surface.canvas(), brush, 0, 0, 40, 8);
  // Columns 2 and 37 lie far from the edge, so they keep the pure colours.
  EXPECT_TRUE(Near(surface.At(2, 4), 0xFF000000));
  EXPECT_TRUE(Near(surface.At(37, 4), 0xFFFFFFFF));
  int ramp = 0;
  for (int x = 10; x < 30; ++x) {
    const int v = surface.At(x, 4).r;
    // Counts columns whose red is clearly between black and white; nearest-neighbour scaling would
    // give none, and the test needs at least three.
    ramp += (v > 20 && v < 235) ? 1 : 0;
  }
  EXPECT_GE(ramp, 3) << "the scaled border is not smooth";
  _brush_destroy(brush);
  _img_destroy(scaled);
  _img_destroy(image);
}

TEST(ImageScale, RefusesAbsurdSizes) {
  const Bytes png = SolidPng(4, 4, kGreen);
  HEXHANDLE image = 0;
  ASSERT_EQ(_img_createfrommemory(png.data(), intptr_t(png.size()), &image), 1);
  // Zero, negative and overlarge sizes, and sizes whose product overflows 32 bits; 5000 by 5000 is
  // 25 megapixels.
  const int32_t sizes[][2] = {{0, 10},          {10, 0},    {-1, 10},     {10, -40},
                              {100000, 100000}, {16385, 1}, {5000, 5000}, {INT32_MAX, INT32_MAX},
                              {INT32_MIN, 1}};
  for (const auto& size : sizes) {
    // Preset so the test sees each refusal write 0.
    HEXHANDLE scaled = 777;
    EXPECT_EQ(_img_scale(image, size[0], size[1], &scaled), 0) << size[0] << " x " << size[1];
    EXPECT_EQ(scaled, 0);
  }
  HEXHANDLE scaled = 777;
  // A null source image is refused too.
  EXPECT_EQ(_img_scale(0, 10, 10, &scaled), 0);
  EXPECT_EQ(scaled, 0);
  // So is a null output pointer.
  EXPECT_EQ(_img_scale(image, 10, 10, nullptr), 0);
  _img_destroy(image);
}

}  // namespace
