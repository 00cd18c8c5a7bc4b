// The canvas operations: arguments checked here, once for every backend;
// the drawing itself is the backend's.
#include "directui/core/canvas.h"

#include <algorithm>
#include <cmath>

#include "directui/core/brush.h"
#include "directui/core/font.h"
#include "directui/core/handles.h"
#include "directui/core/utf.h"
#include "directui/include/exdui_export.h"

namespace exdui {
namespace {

struct Canvas {
  BackendCanvas* target;
};

// Coordinates beyond this are refused: no backend's fixed-point paths can
// hold them.
constexpr double kMaxCoordinate = 4.0e6;

struct Box {
  double left, top, right, bottom;
};

// The rectangle with its edges in order; false for coordinates that are not
// finite or too large.
bool MakeBox(float left, float top, float right, float bottom, Box* box) {
  for (float v : {left, top, right, bottom}) {
    if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) return false;
  }
  box->left = std::min(left, right);
  box->right = std::max(left, right);
  box->top = std::min(top, bottom);
  box->bottom = std::max(top, bottom);
  return true;
}

// True when nothing of the box (grown by `margin`) lies inside the clip.
bool OutsideClip(BackendCanvas* target, const Box& box, double margin) {
  double x1, y1, x2, y2;
  Backend().CanvasClipExtents(target, &x1, &y1, &x2, &y2);
  return box.right + margin <= x1 || box.left - margin >= x2 || box.bottom + margin <= y1 ||
         box.top - margin >= y2;
}

Canvas* CanvasOf(HEXHANDLE handle) { return HandleAs<Canvas>(handle, HandleKind::Canvas); }

// The font of a text call: 0 means the library's default font; a stale or
// foreign handle is refused (null).
BackendFont* TextFont(HEXHANDLE hFont) {
  if (hFont == 0) return DefaultFont();
  return FontFromHandle(hFont);
}

}  // namespace

HEXHANDLE CanvasCreate(BackendCanvas* target) {
  if (target == nullptr) return 0;
  auto* canvas = new Canvas{target};
  const HEXHANDLE handle = HandleAdd(HandleKind::Canvas, canvas);
  if (handle == 0) delete canvas;
  return handle;
}

void CanvasDestroy(HEXHANDLE handle) {
  Canvas* canvas = CanvasOf(handle);
  if (canvas == nullptr) return;
  HandleRemove(handle);
  delete canvas;
}

BackendCanvas* CanvasTarget(HEXHANDLE handle) {
  Canvas* canvas = CanvasOf(handle);
  return canvas != nullptr ? canvas->target : nullptr;
}

}  // namespace exdui

using namespace exdui;

EXDUI_EXPORT int32_t _canvas_fillrect(HEXHANDLE hCanvas, HEXHANDLE hBrush, float left, float top,
                                      float right, float bottom) {
  Canvas* canvas = CanvasOf(hCanvas);
  const Brush* brush = BrushFromHandle(hBrush);
  Box box;
  if (canvas == nullptr || brush == nullptr || !MakeBox(left, top, right, bottom, &box)) return 0;
  if (box.right == box.left || box.bottom == box.top || OutsideClip(canvas->target, box, 0))
    return 1;
  Backend().FillRect(canvas->target, box.left, box.top, box.right, box.bottom, brush->paint);
  return 1;
}

// Stroke style 0 is a solid line; other styles draw solid too. The line is
// centred on the rectangle's edges.
EXDUI_EXPORT int32_t _canvas_drawrect(HEXHANDLE hCanvas, HEXHANDLE hBrush, float left, float top,
                                      float right, float bottom, float strokeWidth,
                                      int32_t strokeStyle) {
  (void)strokeStyle;
  Canvas* canvas = CanvasOf(hCanvas);
  const Brush* brush = BrushFromHandle(hBrush);
  Box box;
  if (canvas == nullptr || brush == nullptr || !MakeBox(left, top, right, bottom, &box)) return 0;
  if (!std::isfinite(strokeWidth) || strokeWidth < 0 || strokeWidth > kMaxCoordinate) return 0;
  if (strokeWidth == 0 || OutsideClip(canvas->target, box, strokeWidth / 2.0)) return 1;
  Backend().StrokeRect(canvas->target, box.left, box.top, box.right, box.bottom, strokeWidth,
                       brush->paint);
  return 1;
}

EXDUI_EXPORT int32_t _canvas_fillroundedrect(HEXHANDLE hCanvas, HEXHANDLE hBrush, float left,
                                             float top, float right, float bottom, float radiusX,
                                             float radiusY) {
  Canvas* canvas = CanvasOf(hCanvas);
  const Brush* brush = BrushFromHandle(hBrush);
  Box box;
  if (canvas == nullptr || brush == nullptr || !MakeBox(left, top, right, bottom, &box)) return 0;
  if (!std::isfinite(radiusX) || !std::isfinite(radiusY)) return 0;
  if (box.right == box.left || box.bottom == box.top || OutsideClip(canvas->target, box, 0))
    return 1;
  Backend().FillRoundedRect(canvas->target, box.left, box.top, box.right, box.bottom, radiusX,
                            radiusY, brush->paint);
  return 1;
}

EXDUI_EXPORT int32_t _canvas_drawtext(HEXHANDLE hCanvas, HEXHANDLE hFont, uint32_t crText,
                                      const char16_t* lpwzText, int32_t dwLen, uint32_t dwDTFormat,
                                      float left, float top, float right, float bottom) {
  Canvas* canvas = CanvasOf(hCanvas);
  BackendFont* font = TextFont(hFont);
  Box box;
  if (canvas == nullptr || font == nullptr || !MakeBox(left, top, right, bottom, &box)) return 0;
  // The rectangle's edges as given: a reversed rectangle holds no text.
  if (right <= left || bottom <= top) return 1;
  const std::u16string_view text = TextView(lpwzText, dwLen);
  if (text.empty() || OutsideClip(canvas->target, box, 0)) return 1;
  BackendTextFormat format;
  format.format = dwDTFormat;
  Backend().DrawText(canvas->target, font, text.data(), static_cast<int32_t>(text.size()), crText,
                     format, box.left, box.top, box.right, box.bottom);
  return 1;
}

EXDUI_EXPORT int32_t _canvas_calctextsize(HEXHANDLE hCanvas, HEXHANDLE hFont,
                                          const char16_t* lpwzText, int32_t dwLen,
                                          uint32_t dwDTFormat, intptr_t lParam, float layoutWidth,
                                          float layoutHeight, float* lpWidth, float* lpHeight) {
  (void)lParam;
  // Callers read the sizes even when measuring fails: they get 0 x 0.
  if (lpWidth != nullptr) *lpWidth = 0;
  if (lpHeight != nullptr) *lpHeight = 0;
  BackendFont* font = TextFont(hFont);
  if (CanvasOf(hCanvas) == nullptr || font == nullptr) return 0;
  const std::u16string_view text = TextView(lpwzText, dwLen);
  if (text.empty()) return 1;
  BackendTextFormat format;
  format.format = dwDTFormat;
  const BackendTextSize size =
      Backend().MeasureText(font, text.data(), static_cast<int32_t>(text.size()), format,
                            layoutWidth, layoutHeight);
  if (lpWidth != nullptr) *lpWidth = static_cast<float>(size.width);
  if (lpHeight != nullptr) *lpHeight = static_cast<float>(size.height);
  return 1;
}
