// Decoded and scaled pictures, kept by content so that the same bytes are
// decoded once and the same picture is scaled to a size once.
//
// A caller that decodes bytes it decoded before, or scales a picture to a
// size it made before, gets another reference to the same pixels: pictures
// are reference-counted by the backend, so each image handle holds its own
// reference and destroying one handle never frees what another still shows.
// The cache holds one reference of its own to every picture it keeps, and
// lets go of the least recently used ones when the pixels and bytes it holds
// pass its bound. Only pictures that decoded are ever kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "directui/backend/backend.h"

namespace exdui {

// Pixels and bytes the cache keeps at most.
constexpr size_t kPictureCacheBytes = size_t{32} << 20;

struct PictureCacheCounts {
  size_t entries = 0;
  size_t bytes = 0;  // pixels and key bytes held
  uint64_t decodeHits = 0;
  uint64_t decodeMisses = 0;
  uint64_t scaleHits = 0;
  uint64_t scaleMisses = 0;
};

// One kept picture: either decoded from `bytes`, or `source` scaled to
// width x height.
struct PictureEntry {
  uint64_t hash = 0;
  std::unique_ptr<uint8_t[]> bytes;  // the encoded picture, for decoded entries
  size_t length = 0;
  BackendPicture* source = nullptr;  // for scaled entries, a reference
  int32_t width = 0;
  int32_t height = 0;
  BackendPicture* picture = nullptr;  // the cache's reference
  size_t cost = 0;
  uint64_t lastUsed = 0;
};

// The cache (part of the library's state). Its references go when it does.
struct PictureCache {
  PictureCache() = default;
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;
  ~PictureCache();

  std::vector<std::unique_ptr<PictureEntry>> entries;
  std::unordered_multimap<uint64_t, PictureEntry*> byHash;
  size_t bytes = 0;
  uint64_t clock = 0;
  PictureCacheCounts counts;
};

// A new reference to the picture decoded from exactly these bytes, or null.
BackendPicture* FindDecodedPicture(const uint8_t* data, size_t length);
// Keeps a picture decoded from these bytes; `pixelBytes` is what its pixels take.
void KeepDecodedPicture(const uint8_t* data, size_t length, BackendPicture* picture,
                        size_t pixelBytes);

// A new reference to `source` scaled to width x height, or null.
BackendPicture* FindScaledPicture(BackendPicture* source, int32_t width, int32_t height);
// Keeps a scaled copy of `source`. The entry holds a reference to the source
// too, so that its address cannot be reused by another picture meanwhile.
void KeepScaledPicture(BackendPicture* source, int32_t width, int32_t height,
                       BackendPicture* scaled, size_t pixelBytes, size_t sourcePixelBytes);

PictureCacheCounts PictureCacheCountsNow();

// Lets go of every picture the cache holds (Ex_UnInit, tests).
void ClearPictureCache();

}  // namespace exdui
