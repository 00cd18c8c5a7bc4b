// The core's pixel regions: unions never count a pixel twice, and what a
// region touches, spans and covers follows from its rectangles.
#include "directui/core/region.h"

#include <gtest/gtest.h>

#include <vector>

namespace exdui {
namespace {

struct RegionCase {
  const char* what;
  std::vector<BackendRect> added;
  int64_t area;
  BackendRect extents;
};

class RegionUnion : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionUnion, CountsEachPixelOnce) {
  const RegionCase& c = GetParam();
  Region region;
  for (const BackendRect& r : c.added) RegionAddRect(region, r);
  EXPECT_EQ(RegionArea(region), c.area) << c.what;
  const BackendRect e = RegionExtents(region);
  EXPECT_EQ(e.x, c.extents.x) << c.what;
  EXPECT_EQ(e.y, c.extents.y) << c.what;
  EXPECT_EQ(e.width, c.extents.width) << c.what;
  EXPECT_EQ(e.height, c.extents.height) << c.what;
  // No two kept rectangles overlap.
  for (size_t i = 0; i < region.rects.size(); ++i)
    for (size_t j = i + 1; j < region.rects.size(); ++j) {
      const BackendRect& a = region.rects[i];
      const BackendRect& b = region.rects[j];
      const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                           b.y < a.y + a.height;
      EXPECT_FALSE(overlap) << c.what << ": rectangles " << i << " and " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegionUnion,
    ::testing::Values(
        RegionCase{"nothing", {}, 0, {0, 0, 0, 0}},
        RegionCase{"empty rectangles add nothing", {{5, 5, 0, 10}, {5, 5, 10, -1}}, 0, {0, 0, 0, 0}},
        RegionCase{"one", {{10, 20, 30, 40}}, 1200, {10, 20, 30, 40}},
        RegionCase{"the same twice", {{0, 0, 10, 10}, {0, 0, 10, 10}}, 100, {0, 0, 10, 10}},
        RegionCase{"inside another", {{0, 0, 10, 10}, {2, 2, 3, 3}}, 100, {0, 0, 10, 10}},
        RegionCase{"around another", {{2, 2, 3, 3}, {0, 0, 10, 10}}, 100, {0, 0, 10, 10}},
        RegionCase{"overlapping corner", {{0, 0, 10, 10}, {5, 5, 10, 10}}, 175, {0, 0, 15, 15}},
        RegionCase{"a cross", {{0, 10, 30, 10}, {10, 0, 10, 30}}, 500, {0, 0, 30, 30}},
        RegionCase{"apart", {{0, 0, 2, 2}, {100, 100, 2, 2}}, 8, {0, 0, 102, 102}},
        RegionCase{"caret blinks on a filled box",
                   {{10, 440, 580, 50}, {17, 452, 4, 26}, {17, 452, 4, 26}},
                   29000,
                   {10, 440, 580, 50}}),
    [](const ::testing::TestParamInfo<RegionCase>& info) { return std::to_string(info.index); });

TEST(Region, TouchesOnlyWhatShareAPixel) {
  Region region;
  RegionAddRect(region, {10, 10, 10, 10});
  EXPECT_TRUE(RegionTouches(region, {19, 19, 5, 5}));
  EXPECT_FALSE(RegionTouches(region, {20, 10, 5, 5}));  // edges meet, no pixel shared
  EXPECT_FALSE(RegionTouches(region, {0, 0, 10, 10}));
  EXPECT_FALSE(RegionTouches(region, {12, 12, 0, 0}));  // empty
  Region other;
  RegionAddRect(other, {15, 15, 10, 10});
  RegionAdd(region, other);
  EXPECT_EQ(RegionArea(region), 175);
  RegionClear(region);
  EXPECT_TRUE(RegionEmpty(region));
  EXPECT_FALSE(RegionTouches(region, {0, 0, 100, 100}));
}

// Heaps of rectangles piled on one another, as a busy frame's invalidations
// are: the kept rectangles never overlap and cover exactly the pixels of the
// rectangles added, checked pixel by pixel against a plain bitmap.
TEST(Region, PiledRectanglesStayDisjointAndCoverExactlyTheirPixels) {
  constexpr int kSide = 64;         // where rectangles start
  constexpr int kField = kSide * 3 / 2;  // where they can reach
  uint32_t seed = 12345;
  auto next = [&seed](int below) {
    seed = seed * 1664525u + 1013904223u;  // a fixed sequence: the same cases every run
    return int((seed >> 8) % uint32_t(below));
  };
  for (int round = 0; round < 20; ++round) {
    Region region;
    std::vector<int> added(kField * kField, 0);
    for (int i = 0; i < 12; ++i) {
      const BackendRect r{next(kSide), next(kSide), next(kSide / 2), next(kSide / 2)};
      RegionAddRect(region, r);
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) added[y * kField + x] = 1;
    }
    std::vector<int> covered(kField * kField, 0);
    for (const BackendRect& r : region.rects) {
      ASSERT_GT(r.width, 0);
      ASSERT_GT(r.height, 0);
      ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= kField && r.y + r.height <= kField);
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) ++covered[y * kField + x];
    }
    for (int i = 0; i < kField * kField; ++i)
      ASSERT_EQ(covered[i], added[i]) << "round " << round << ", pixel " << i % kField << ", "
                                      << i / kField;
  }
}

}  // namespace
}  // namespace exdui
