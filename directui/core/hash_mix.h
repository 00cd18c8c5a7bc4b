// The multiply-and-fold step of the library's fast hashes (picture bytes,
// text cache keys): the 128-bit product of two 64-bit words, its halves
// folded together.
#pragma once

#include <cstdint>

namespace exdui {

// The same product from 32-bit halves, for targets without a 128-bit integer.
inline uint64_t MixMultiplyByHalves(uint64_t a, uint64_t b) {
  const uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh;
  const uint64_t highLow = aHigh * bLow, highHigh = aHigh * bHigh;
  const uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
  const uint64_t low = (lowLow & 0xFFFFFFFFu) | (middle << 32);
  const uint64_t high = highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
  return low ^ high;
}

inline uint64_t MixMultiply(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
#else
  return MixMultiplyByHalves(a, b);
#endif
}

}  // namespace exdui
