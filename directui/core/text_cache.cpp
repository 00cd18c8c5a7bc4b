// The hash of the text caches' keys, shared by every text backend.
#include "directui/core/text_cache.h"

#include "directui/core/hash_mix.h"

namespace exdui {

uint64_t HashTextKey(const TextKeyView& key) {
  // Multiply-and-fold mixing over 16 bytes at a time: fast enough to hash a
  // megabyte of text on every repaint.
  auto mix = MixMultiply;
  constexpr uint64_t k0 = 0xa0761d6478bd642full, k1 = 0xe7037ed1a0b428dbull,
                     k2 = 0x8ebc6af09c88c6e3ull;
  uint64_t h = mix(key.fontSerial ^ k0, (uint64_t{key.format} << 32 | uint32_t(key.width)) ^ k1);
  h = mix(h ^ uint64_t(key.height), k2 ^ key.text.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(key.text.data());
  size_t n = key.text.size() * sizeof(char16_t);
  while (n >= 16) {
    uint64_t a, b;
    __builtin_memcpy(&a, bytes, 8);
    __builtin_memcpy(&b, bytes + 8, 8);
    h = mix(a ^ k1 ^ h, b ^ k2);
    bytes += 16;
    n -= 16;
  }
  uint64_t a = 0, b = 0;
  if (n > 8) {
    __builtin_memcpy(&a, bytes, 8);
    __builtin_memcpy(&b, bytes + 8, n - 8);
  } else {
    __builtin_memcpy(&a, bytes, n);
  }
  return mix(mix(a ^ k1 ^ h, b ^ k2), k0 ^ key.text.size());
}

}  // namespace exdui
