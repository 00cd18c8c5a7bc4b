// A set of pixels as non-overlapping rectangles: the dirty and unpresented
// areas of a window. Small on purpose: a window collects a few rectangles
// between two frames.
#pragma once

#include <cstdint>
#include <vector>

#include "directui/backend/backend.h"

namespace exdui {

struct Region {
  std::vector<BackendRect> rects;  // never overlapping, never empty
};

bool RegionEmpty(const Region& region);
void RegionClear(Region& region);
// Adds the rectangle's pixels (nothing for an empty rectangle).
void RegionAddRect(Region& region, const BackendRect& rect);
void RegionAdd(Region& region, const Region& other);
// The bounding box; (0, 0, 0, 0) when empty.
BackendRect RegionExtents(const Region& region);
// True when some pixel of the rectangle is in the region.
bool RegionTouches(const Region& region, const BackendRect& rect);
// Number of pixels in the region.
int64_t RegionArea(const Region& region);

}  // namespace exdui
