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

struct Box {
  double left, top, right, bottom;
};

struct Canvas {
  BackendCanvas* target;
  // The clip's bounding box in the canvas's space, read once: nothing
  // changes a canvas's clip while its handle lives, and every drawing call
  // asks for it.
  bool clipKnown = false;
  Box clip{0, 0, 0, 0};
};

// Absurd coordinates are refused. Anything below this is drawn, however far
// from the origin (a transcript of 100,000 messages is 5,000,000 pixels
// tall): shapes are cut down to the part near the clip before a backend
// sees them, and text is placed relative to its own rectangle.
constexpr double kMaxCoordinate = 1.0e9;

// The rectangle with its edges in order; false for coordinates that are not
// finite or absurdly large.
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

const Box& ClipOf(Canvas& canvas) {
  if (!canvas.clipKnown) {
    Backend().CanvasClipExtents(canvas.target, &canvas.clip.left, &canvas.clip.top,
                                &canvas.clip.right, &canvas.clip.bottom);
    canvas.clipKnown = true;
  }
  return canvas.clip;
}

// True when nothing of the box (grown by `margin`) lies inside the clip.
bool OutsideClip(Canvas& canvas, const Box& box, double margin) {
  const Box& clip = ClipOf(canvas);
  return box.right + margin <= clip.left || box.left - margin >= clip.right ||
         box.bottom + margin <= clip.top || box.top - margin >= clip.bottom;
}

// The box with every edge that lies further than `margin` outside the clip
// moved in to that distance. What lies beyond the margin never shows, and
// fixed-point paths hold only coordinates near the surface, so a shape far
// larger than the surface is drawn as the part that can show.
Box NearClip(Canvas& canvas, const Box& box, double margin) {
  const Box& clip = ClipOf(canvas);
  return Box{std::max(box.left, clip.left - margin), std::max(box.top, clip.top - margin),
             std::min(box.right, clip.right + margin), std::min(box.bottom, clip.bottom + margin)};
}

Canvas* CanvasOf(HEXHANDLE handle) {
  return HandleAs<Canvas>(handle, HandleKind::Canvas);
}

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
  if (box.right == box.left || box.bottom == box.top || OutsideClip(*canvas, box, 0)) return 1;
  const Box cut = NearClip(*canvas, box, 2);
  Backend().FillRect(canvas->target, cut.left, cut.top, cut.right, cut.bottom, brush->paint);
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
  if (strokeWidth == 0 || OutsideClip(*canvas, box, strokeWidth / 2.0)) return 1;
  // An edge moved in stays beyond the clip by more than half the line.
  const Box cut = NearClip(*canvas, box, strokeWidth + 2.0);
  Backend().StrokeRect(canvas->target, cut.left, cut.top, cut.right, cut.bottom, strokeWidth,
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
  if (box.right == box.left || box.bottom == box.top || OutsideClip(*canvas, box, 0)) return 1;
  // The radii belong to the whole box; corners cut away lie beyond the clip
  // by more than their radius.
  const double rx = std::clamp<double>(radiusX, 0.0, (box.right - box.left) / 2);
  const double ry = std::clamp<double>(radiusY, 0.0, (box.bottom - box.top) / 2);
  const Box cut = NearClip(*canvas, box, std::max(rx, ry) + 2);
  Backend().FillRoundedRect(canvas->target, cut.left, cut.top, cut.right, cut.bottom,
                            std::min(rx, (cut.right - cut.left) / 2),
                            std::min(ry, (cut.bottom - cut.top) / 2), brush->paint);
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
  // Outside the clip the text is not even read.
  if (OutsideClip(*canvas, box, 0)) return 1;
  const std::u16string_view text = TextView(lpwzText, dwLen);
  if (text.empty()) return 1;
  BackendTextFormat format;
  format.format = dwDTFormat;
  // The backend lays the text out relative to its rectangle, whose corner
  // becomes the origin: a rectangle millions of pixels down draws as well as
  // one near the top.
  Backend().CanvasSave(canvas->target);
  Backend().CanvasTranslate(canvas->target, box.left, box.top);
  Backend().DrawText(canvas->target, font, text.data(), static_cast<int32_t>(text.size()), crText,
                     format, 0, 0, box.right - box.left, box.bottom - box.top);
  Backend().CanvasRestore(canvas->target);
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
  const BackendTextSize size = Backend().MeasureText(
      font, text.data(), static_cast<int32_t>(text.size()), format, layoutWidth, layoutHeight);
  if (lpWidth != nullptr) *lpWidth = static_cast<float>(size.width);
  if (lpHeight != nullptr) *lpHeight = static_cast<float>(size.height);
  return 1;
}
