// Brushes (a solid colour, or a picture whose top-left corner sits at the
// brush origin, moved by the brush's transform) and the matrices brushes
// copy their transform from.
#include "directui/core/brush.h"

#include <cmath>

#include "directui/core/handles.h"
#include "directui/core/image.h"
#include "directui/include/exdui_export.h"

namespace exdui {

const Brush* BrushFromHandle(HEXHANDLE brush) {
  return HandleAs<Brush>(brush, HandleKind::Brush);
}

}  // namespace exdui

using namespace exdui;

namespace {

void ReleaseBrush(Brush* brush) {
  if (brush->paint.picture != nullptr) Backend().PictureRelease(brush->paint.picture);
  delete brush;
}

HEXHANDLE AddBrush(Brush* brush) {
  const HEXHANDLE handle = HandleAdd(HandleKind::Brush, brush);
  if (handle == 0) ReleaseBrush(brush);
  return handle;
}

}  // namespace

EXDUI_EXPORT HEXHANDLE _brush_create(uint32_t argb) {
  auto* brush = new Brush;
  brush->paint.color = argb;
  return AddBrush(brush);
}

EXDUI_EXPORT uint32_t _brush_setcolor(HEXHANDLE hBrush, uint32_t argb) {
  Brush* brush = HandleAs<Brush>(hBrush, HandleKind::Brush);
  if (brush == nullptr || brush->paint.picture != nullptr) return 0;
  const uint32_t old = brush->paint.color;
  brush->paint.color = argb;
  return old;
}

EXDUI_EXPORT HEXHANDLE _brush_createfromimg(HEXHANDLE hImg) {
  const Image* image = ImageFromHandle(hImg);
  if (image == nullptr) return 0;
  auto* brush = new Brush;
  // The brush keeps the picture alive even if the image is destroyed first.
  brush->paint.picture = Backend().PictureRetain(image->picture);
  return AddBrush(brush);
}

EXDUI_EXPORT int32_t _brush_settransform(HEXHANDLE hBrush, HEXHANDLE hMatrix) {
  Brush* brush = HandleAs<Brush>(hBrush, HandleKind::Brush);
  const Matrix* matrix = HandleAs<Matrix>(hMatrix, HandleKind::Matrix);
  if (brush == nullptr || matrix == nullptr) return 0;
  brush->paint.transform = matrix->transform;
  return 1;
}

EXDUI_EXPORT int32_t _brush_destroy(HEXHANDLE hBrush) {
  Brush* brush = HandleAs<Brush>(hBrush, HandleKind::Brush);
  if (brush == nullptr) return 0;
  HandleRemove(hBrush);
  ReleaseBrush(brush);
  return 1;
}

EXDUI_EXPORT HEXHANDLE _matrix_create() {
  auto* matrix = new Matrix;
  const HEXHANDLE handle = HandleAdd(HandleKind::Matrix, matrix);
  if (handle == 0) delete matrix;
  return handle;
}

// Moves by (dx, dy) after whatever the matrix already does.
EXDUI_EXPORT int32_t _matrix_translate(HEXHANDLE hMatrix, float dx, float dy) {
  Matrix* matrix = HandleAs<Matrix>(hMatrix, HandleKind::Matrix);
  if (matrix == nullptr || !std::isfinite(dx) || !std::isfinite(dy)) return 0;
  matrix->transform.x0 += dx;
  matrix->transform.y0 += dy;
  return 1;
}

EXDUI_EXPORT int32_t _matrix_destroy(HEXHANDLE hMatrix) {
  Matrix* matrix = HandleAs<Matrix>(hMatrix, HandleKind::Matrix);
  if (matrix == nullptr) return 0;
  HandleRemove(hMatrix);
  delete matrix;
  return 1;
}
