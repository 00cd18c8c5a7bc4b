// Brushes and matrices: plain records the canvas operations hand to the
// backend as a BackendPaint.
#pragma once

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

// The brush behind a live brush handle, else null.
const Brush* BrushFromHandle(HEXHANDLE brush);

}  // namespace exdui
