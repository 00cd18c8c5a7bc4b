// What the seam's opaque platform objects are on Windows.
#pragma once

#include <atomic>
#include <vector>

#include "directui/backend/backend.h"
#include "directui/backend/win32/com_ref.h"
#include "directui/backend/win32/dwrite_text.h"
#include "directui/backend/win32/text_mask.h"

namespace exdui {

// A WIC bitmap drawn by Direct2D; `drawing` while a BeginDraw is open. The
// pixels are handed out from a copy taken when drawing ends.
struct BackendSurface {
  win32::D2DSurface d2d;
  bool drawing = false;
  std::vector<uint32_t> copy;
  int32_t canvases = 0;  // canvases that still draw on it
  // While the backend is down the bitmap and target are let go: the pixels
  // wait in `copy`, at this size, until the next drawing makes them again.
  bool parked = false;
  int32_t parkedWidth = 0, parkedHeight = 0;
};

struct CanvasState {
  float originX = 0, originY = 0;
  D2D1_RECT_F clip{0, 0, 0, 0};  // surface pixels
  std::vector<D2D1_RECT_F> clipRects;
};

struct BackendCanvas {
  BackendSurface* surface = nullptr;
  win32::D2DCanvas d2d;  // origin and clip of the current state
  std::vector<CanvasState> saved;
};

struct BackendFont {
  win32::DWriteFont font;
};

struct BackendPicture {
  win32::D2DPicture picture;
  std::atomic<int32_t> references{1};
};

struct BackendLine {
  win32::ComRef<IDWriteTextLayout> layout;
  std::vector<double> caretX;  // x before each unit; units inside a cluster share it
  double width = 0, height = 0, baseline = 0;
  int32_t underlineStart = 0, underlineEnd = 0;
  uint32_t underlineArgb = 0;
  win32::TextMask mask;  // the line's glyphs as last drawn
};

namespace win32 {

// Opens drawing on the surface when it is closed (making its bitmap and
// target again if the backend let them go); false when it cannot draw.
// Flushing closes it, so that the WIC bitmap holds the pixels.
bool SurfaceBeginDrawing(BackendSurface* surface);
void SurfaceFlush(BackendSurface* surface);

}  // namespace win32
}  // namespace exdui
