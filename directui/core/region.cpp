/*
 * Keeps a Region's rectangles disjoint by clipping each new rectangle against every existing one
 * before appending it. Because of that, RegionArea can be a plain sum and RegionExtents a plain
 * bounding box. Rectangles are half-open, covering x up to but not including x + width.
 */
#include "directui/core/region.h"

#include <algorithm>
#include <climits>

namespace exdui {
namespace {

bool Empty(const BackendRect& r) { return r.width <= 0 || r.height <= 0; }

bool Overlap(const BackendRect& a, const BackendRect& b) {
  // The comparisons are strict, so {0,0,10,10} and {10,0,5,5}, which only share an edge, do not
  // overlap.
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height;
}

// Appends the parts of `piece` outside `cut` (up to four bands).
void Subtract(const BackendRect& piece, const BackendRect& cut, std::vector<BackendRect>& out) {
  // Callers pass only overlapping rectangles. The top and bottom bands span the piece's full
  // width, while the left and right bands cover only the cut's rows, so no two bands overlap.
  const int32_t top = piece.y, bottom = piece.y + piece.height;
  const int32_t left = piece.x, right = piece.x + piece.width;
  const int32_t cutTop = std::max(top, cut.y), cutBottom = std::min(bottom, cut.y + cut.height);
  // For example, piece {0,0,10,10} minus cut {3,3,4,4} gives top {0,0,10,3}, bottom {0,7,10,3},
  // left {0,3,3,4} and right {7,3,3,4}.
  if (cutTop > top) out.push_back({left, top, piece.width, cutTop - top});
  if (bottom > cutBottom) out.push_back({left, cutBottom, piece.width, bottom - cutBottom});
  const int32_t cutLeft = std::max(left, cut.x), cutRight = std::min(right, cut.x + cut.width);
  if (cutLeft > left) out.push_back({left, cutTop, cutLeft - left, cutBottom - cutTop});
  if (right > cutRight) out.push_back({cutRight, cutTop, right - cutRight, cutBottom - cutTop});
}

}  // namespace

bool RegionEmpty(const Region& region) { return region.rects.empty(); }

void RegionClear(Region& region) { region.rects.clear(); }

void RegionAddRect(Region& region, const BackendRect& rect) {
  if (Empty(rect)) return;
  // Only the parts not yet covered are added, so rectangles never overlap.
  std::vector<BackendRect> pieces{rect}, next;
  for (const BackendRect& have : region.rects) {
    next.clear();
    for (const BackendRect& piece : pieces) {
      if (Overlap(piece, have))
        Subtract(piece, have, next);
      else
        next.push_back(piece);
    }
    pieces.swap(next);
    // Once the existing rectangles cover the whole rectangle, nothing is added.
    if (pieces.empty()) return;
  }
  region.rects.insert(region.rects.end(), pieces.begin(), pieces.end());
}

void RegionAdd(Region& region, const Region& other) {
  for (const BackendRect& r : other.rects) RegionAddRect(region, r);
}

BackendRect RegionExtents(const Region& region) {
  if (region.rects.empty()) return {0, 0, 0, 0};
  // The sentinels are replaced by the first rectangle, since the region is known to be non-empty
  // here.
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  for (const BackendRect& r : region.rects) {
    left = std::min(left, r.x);
    top = std::min(top, r.y);
    right = std::max(right, r.x + r.width);
    bottom = std::max(bottom, r.y + r.height);
  }
  return {left, top, right - left, bottom - top};
}

bool RegionTouches(const Region& region, const BackendRect& rect) {
  if (Empty(rect)) return false;
  for (const BackendRect& r : region.rects)
    if (Overlap(r, rect)) return true;
  return false;
}

int64_t RegionArea(const Region& region) {
  int64_t area = 0;
  // Widened to 64 bits so that one large rectangle's width times height cannot overflow.
  for (const BackendRect& r : region.rects) area += int64_t{r.width} * r.height;
  return area;
}

}  // namespace exdui
