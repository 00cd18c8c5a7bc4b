// Brushes and matrices: plain records the canvas operations hand to the
// backend as a BackendPaint.
#pragma once

#include <memory>
#include <vector>

#include "directui/backend/backend.h"
#include "directui/include/exdui_abi.h"

namespace exdui {

struct Brush {
  // A colour, or a picture (a reference of the brush's own) with its transform.
  BackendPaint paint;
};

struct Matrix {
  BackendMatrix transform;  // brush space to canvas space
};

// Released brush and matrix records kept for reuse (part of the library's
// state): a paint makes and releases a few of each for every entry it draws,
// and the allocator's round trips showed in its profile.
struct BrushRecords {
  std::vector<std::unique_ptr<Brush>> brushes;
  std::vector<std::unique_ptr<Matrix>> matrices;
};

// The brush behind a live brush handle, else null.
const Brush* BrushFromHandle(HEXHANDLE brush);

}  // namespace exdui
