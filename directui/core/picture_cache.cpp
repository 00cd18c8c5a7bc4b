/*
 * Keeps decoded and scaled backend pictures in the library's shared cache, found by a 64-bit hash
 * through a multimap while the entries vector owns them. The Find functions hash their key and
 * walk every entry with that hash. A match is confirmed by comparing bytes, or source and size. On
 * a match they stamp the entry with the next clock value and return a newly retained reference.
 * The Keep functions build an entry and pass it to Add. Add first lets MakeRoom evict the least
 * recently used entries, then takes the cache's own references and indexes the entry.
 */
#include "directui/core/picture_cache.h"

#include <algorithm>
#include <cstring>

#include "directui/core/hash_mix.h"
#include "directui/core/library.h"

namespace exdui {
namespace {

PictureCache& TheCache() {
  return Library().pictures;
}

uint64_t Mix(uint64_t a, uint64_t b) { return MixMultiply(a, b); }

// A fast 64-bit hash of the bytes; a match is confirmed by comparing them.
uint64_t HashBytes(const uint8_t* data, size_t length) {
  constexpr uint64_t k0 = 0xa0761d6478bd642full, k1 = 0xe7037ed1a0b428dbull,
                     k2 = 0x8ebc6af09c88c6e3ull;
  // The length is mixed into both the seed and the final step, because the zero-padded tail would
  // otherwise hash "ab" and "ab" plus a zero byte alike.
  uint64_t h = Mix(k0 ^ length, k1);
  size_t n = length;
  while (n >= 16) {
    uint64_t a, b;
    // memcpy reads each 8-byte word without needing aligned data, in host byte order.
    std::memcpy(&a, data, 8);
    std::memcpy(&b, data + 8, 8);
    h = Mix(a ^ k1 ^ h, b ^ k2);
    data += 16;
    n -= 16;
  }
  // The 0 to 15 leftover bytes fill a then b, zero-padded. For example, length 21 runs one round
  // and leaves n = 5, which goes into a while b stays 0.
  uint64_t a = 0, b = 0;
  std::memcpy(&a, data, std::min<size_t>(n, 8));
  if (n > 8) std::memcpy(&b, data + 8, n - 8);
  return Mix(Mix(a ^ k1 ^ h, b ^ k2), k0 ^ length);
}

uint64_t HashScaled(const BackendPicture* source, int32_t width, int32_t height) {
  // The key is the source's address, not its pixels. Width goes in the high 32 bits and height in
  // the low ones, so 100x200 and 200x100 hash differently.
  return Mix(reinterpret_cast<uintptr_t>(source) ^ 0x9e3779b97f4a7c15ull,
             (uint64_t(uint32_t(width)) << 32 | uint32_t(height)) ^ 0x8ebc6af09c88c6e3ull);
}

void ReleaseEntry(PictureEntry& entry) {
  Backend().PictureRelease(entry.picture);
  // Only scaled entries hold a source reference, so only they release one.
  if (entry.source != nullptr) Backend().PictureRelease(entry.source);
}

BackendPicture* Hit(PictureCache& cache, PictureEntry& entry) {
  // The stamp from the ever-rising clock makes this entry the most recently used for MakeRoom's
  // sort.
  entry.lastUsed = ++cache.clock;
  // The caller gets its own reference, separate from the cache's.
  return Backend().PictureRetain(entry.picture);
}

// When `room` more bytes do not fit, drops the least recently used entries
// until they fit in three quarters of the bound, so that a stream of new
// pictures does not sort the cache on every addition.
void MakeRoom(PictureCache& cache, size_t room) {
  if (cache.bytes + room <= kPictureCacheBytes) return;
  // With the 32 MiB bound the target is 24 MiB. If `room` alone exceeds the target, every entry is
  // dropped.
  const size_t target = kPictureCacheBytes - kPictureCacheBytes / 4;
  // The sort is by descending lastUsed, so the least recently used entries sit at the back and are
  // popped first.
  std::sort(cache.entries.begin(), cache.entries.end(),
            [](const auto& a, const auto& b) { return a->lastUsed > b->lastUsed; });
  while (!cache.entries.empty() && cache.bytes + room > target) {
    cache.bytes -= cache.entries.back()->cost;
    ReleaseEntry(*cache.entries.back());
    cache.entries.pop_back();
  }
  // Rebuilt from scratch because the popped entries' pointers are gone from the index too.
  cache.byHash.clear();
  for (const auto& entry : cache.entries) cache.byHash.emplace(entry->hash, entry.get());
}

// Takes the cache's references and adds the entry; a picture larger than the
// whole bound is not kept.
void Add(PictureCache& cache, std::unique_ptr<PictureEntry> entry) {
  // Returns before any retain, so the caller's reference is the only one to that picture.
  if (entry->cost > kPictureCacheBytes) return;
  // Evicts before the entry is pushed, so the new entry can never evict itself.
  MakeRoom(cache, entry->cost);
  entry->picture = Backend().PictureRetain(entry->picture);
  if (entry->source != nullptr) entry->source = Backend().PictureRetain(entry->source);
  entry->lastUsed = ++cache.clock;
  cache.bytes += entry->cost;
  cache.byHash.emplace(entry->hash, entry.get());
  cache.entries.push_back(std::move(entry));
}

}  // namespace

BackendPicture* FindDecodedPicture(const uint8_t* data, size_t length) {
  PictureCache& cache = TheCache();
  // No lookup and no miss is counted for null or empty input.
  if (data == nullptr || length == 0) return nullptr;
  const uint64_t hash = HashBytes(data, length);
  const auto [first, last] = cache.byHash.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    PictureEntry* entry = it->second;
    // Scaled entries have null bytes and are skipped. Equal hashes count as a hit only with equal
    // length and identical bytes.
    if (entry->bytes != nullptr && entry->length == length &&
        std::memcmp(entry->bytes.get(), data, length) == 0) {
      ++cache.counts.decodeHits;
      return Hit(cache, *entry);
    }
  }
  ++cache.counts.decodeMisses;
  return nullptr;
}

void KeepDecodedPicture(const uint8_t* data, size_t length, BackendPicture* picture,
                        size_t pixelBytes) {
  if (data == nullptr || length == 0 || picture == nullptr) return;
  auto entry = std::make_unique<PictureEntry>();
  entry->hash = HashBytes(data, length);
  entry->bytes.reset(new uint8_t[length]);
  std::memcpy(entry->bytes.get(), data, length);
  entry->length = length;
  entry->picture = picture;
  // The cost counts the pixels, the copy of the encoded bytes and the entry itself. For example,
  // 40000 pixel bytes from a 1000-byte file cost 41000 plus sizeof(PictureEntry).
  entry->cost = pixelBytes + length + sizeof(PictureEntry);
  Add(TheCache(), std::move(entry));
}

BackendPicture* FindScaledPicture(BackendPicture* source, int32_t width, int32_t height) {
  PictureCache& cache = TheCache();
  if (source == nullptr) return nullptr;
  const uint64_t hash = HashScaled(source, width, height);
  const auto [first, last] = cache.byHash.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    PictureEntry* entry = it->second;
    // A null `bytes` marks a scaled entry, and the source is matched by address.
    if (entry->bytes == nullptr && entry->source == source && entry->width == width &&
        entry->height == height) {
      ++cache.counts.scaleHits;
      return Hit(cache, *entry);
    }
  }
  ++cache.counts.scaleMisses;
  return nullptr;
}

void KeepScaledPicture(BackendPicture* source, int32_t width, int32_t height,
                       BackendPicture* scaled, size_t pixelBytes, size_t sourcePixelBytes) {
  if (source == nullptr || scaled == nullptr) return;
  auto entry = std::make_unique<PictureEntry>();
  entry->hash = HashScaled(source, width, height);
  entry->source = source;
  entry->width = width;
  entry->height = height;
  entry->picture = scaled;
  // The entry keeps its source alive, so the source's pixels count too.
  entry->cost = pixelBytes + sourcePixelBytes + sizeof(PictureEntry);
  Add(TheCache(), std::move(entry));
}

PictureCache::~PictureCache() {
  for (const auto& entry : entries) ReleaseEntry(*entry);
}

PictureCacheCounts PictureCacheCountsNow() {
  PictureCache& cache = TheCache();
  // The stored counts hold only the hit and miss tallies; entries and bytes are filled in from the
  // live state.
  PictureCacheCounts counts = cache.counts;
  counts.entries = cache.entries.size();
  counts.bytes = cache.bytes;
  return counts;
}

void ClearPictureCache() {
  PictureCache& cache = TheCache();
  // The hit and miss counts and the clock survive a clear.
  for (const auto& entry : cache.entries) ReleaseEntry(*entry);
  cache.entries.clear();
  cache.byHash.clear();
  cache.bytes = 0;
}

}  // namespace exdui
