// The hashes' multiply-and-fold step gives the same words with and without a
// 128-bit integer, so 32-bit builds hash pictures and texts as 64-bit ones do.
#include "directui/core/hash_mix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

TEST(HashMix, HalvesGiveTheFullProductsFold) {
  struct Case {
    uint64_t a, b, folded;
  };
  // Products worked out by hand at the carries' edges.
  const Case cases[] = {
      {0, 0, 0},
      {1, 1, 1},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFE00000001ull},
      {~0ull, ~0ull, 0xFFFFFFFFFFFFFFFEull ^ 1ull},
      {1ull << 32, 1ull << 32, 1ull},
      {~0ull, 2, (~0ull - 1) ^ 1ull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exdui::MixMultiplyByHalves(c.a, c.b), c.folded) << std::hex << c.a << " * " << c.b;
    EXPECT_EQ(exdui::MixMultiply(c.a, c.b), c.folded) << std::hex << c.a << " * " << c.b;
  }
  std::mt19937_64 random(42);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t a = random(), b = random();
    ASSERT_EQ(exdui::MixMultiplyByHalves(a, b), exdui::MixMultiply(a, b)) << std::hex << a << " * " << b;
  }
}

}  // namespace
