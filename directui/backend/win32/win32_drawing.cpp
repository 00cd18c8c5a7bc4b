// Surfaces, canvases and shapes of the seam on Direct2D.
#include <algorithm>
#include <cstring>
#include <vector>

#include "directui/backend/win32/win32_objects.h"
#include "directui/backend/win32/win32_ops.h"
#include "directui/backend/win32/win32_session.h"
#include "directui/core/region.h"

namespace exdui::win32 {
namespace {

// Makes a parked surface's bitmap and target again, with its pixels.
bool Unpark(BackendSurface* surface) {
  // The new surface takes the parked size and the saved pixels before it replaces the old member.
  // On failure `parked` stays true and `copy` stays intact, so a later drawing can try again.
  D2DSurface made;
  if (!CreateSurface(surface->parkedWidth, surface->parkedHeight, &made) ||
      !WriteSurfacePixels(&made, surface->copy))
    return false;
  surface->d2d = std::move(made);
  surface->parked = false;
  return true;
}

}  // namespace

// Every shape and text call opens the surface this way. An open surface returns at once without a
// second BeginDraw. It stays open until SurfaceFlush, which SurfacePixels, SurfaceDestroy and the
// last CanvasDestroy call.
bool SurfaceBeginDrawing(BackendSurface* surface) {
  if (surface->drawing) return true;
  if (surface->parked && !Unpark(surface)) return false;
  surface->d2d.target->BeginDraw();
  surface->drawing = true;
  return true;
}

void SurfaceFlush(BackendSurface* surface) {
  // A closed surface has nothing to end, so flushing twice is harmless.
  if (!surface->drawing) return;
  // A failed EndDraw loses this frame's drawing; the target itself stays
  // usable for a software WIC target, so the next frame draws again.
  surface->d2d.target->EndDraw();
  surface->drawing = false;
}

namespace {

D2DBrushPaint BrushPaintOf(const BackendPaint& paint) {
  D2DBrushPaint brushPaint;
  brushPaint.color = paint.color;
  brushPaint.picture = paint.picture != nullptr ? &paint.picture->picture : nullptr;
  const BackendMatrix& m = paint.transform;
  // Direct2D's element order is _11 _12 _21 _22 _31 _32, so the paint's xx, yx, xy, yy come first,
  // then the translation x0, y0.
  brushPaint.transform = D2D1::Matrix3x2F(float(m.xx), float(m.yx), float(m.xy), float(m.yy),
                                    float(m.x0), float(m.y0));
  return brushPaint;
}

Box BoxOf(double left, double top, double right, double bottom) {
  // Reversed corners are normalised. BoxOf(10, 20, 0, 5) gives left 0, top 5, right 10, bottom 20,
  // so callers may pass either corner first.
  return Box{float(std::min(left, right)), float(std::min(top, bottom)),
             float(std::max(left, right)), float(std::max(top, bottom))};
}

// The canvas ready to draw: its surface open for drawing; null when it cannot.
D2DCanvas* Drawing(BackendCanvas* canvas) {
  // Each shape call goes through here, so drawing on a parked surface unparks it first. A null
  // result makes the caller skip the drawing silently.
  if (canvas == nullptr || !SurfaceBeginDrawing(canvas->surface)) return nullptr;
  return &canvas->d2d;
}

BackendSurface* SurfaceCreate(int32_t width, int32_t height) {
  // The caller owns the new surface and returns it through SurfaceDestroy, which also takes it out
  // of the session's tracking.
  auto* surface = new BackendSurface;
  if (!CreateSurface(width, height, &surface->d2d)) {
    delete surface;
    return nullptr;
  }
  // A new surface is transparent black, as a fresh software buffer is.
  SurfaceBeginDrawing(surface);
  // The surface is left open after the clear; the cleared pixels reach the bitmap at the next
  // flush.
  surface->d2d.target->Clear(D2D1::ColorF(0, 0, 0, 0));
  TrackSurface(surface);
  return surface;
}

void SurfaceDestroy(BackendSurface* surface) {
  if (surface == nullptr) return;
  // It is forgotten first so that EndSession cannot park a surface being deleted. It is flushed so
  // that no BeginDraw stays open on a target about to be freed.
  ForgetSurface(surface);
  SurfaceFlush(surface);
  delete surface;
}

// The returned pointer is into the surface's `copy`, so a later read, a park or destroying the
// surface changes what it points at.
const uint32_t* SurfacePixels(BackendSurface* surface, int32_t* width, int32_t* height,
                              int32_t* stride) {
  if (surface == nullptr) return nullptr;
  // Flushing puts pending drawing into the WIC bitmap before it is read; the next drawing call
  // opens the surface again.
  SurfaceFlush(surface);
  // A parked surface's pixels are already in the copy.
  if (!surface->parked && !ReadSurfacePixels(surface->d2d, &surface->copy)) return nullptr;
  const int32_t w = surface->parked ? surface->parkedWidth : surface->d2d.width;
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = surface->parked ? surface->parkedHeight : surface->d2d.height;
  // Rows are packed, so the stride is width times four bytes; a surface 300 pixels wide gives
  // 1200.
  if (stride != nullptr) *stride = w * 4;
  return surface->copy.data();
}

BackendCanvas* CanvasCreate(BackendSurface* surface) {
  if (surface == nullptr) return nullptr;
  auto* canvas = new BackendCanvas;
  canvas->surface = surface;
  // This points at the BackendSurface's own `d2d` member. Unpark move-assigns into that member
  // instead of replacing it, so the pointer survives parking.
  canvas->d2d.surface = &surface->d2d;
  const int32_t width = surface->parked ? surface->parkedWidth : surface->d2d.width;
  const int32_t height = surface->parked ? surface->parkedHeight : surface->d2d.height;
  // The clip starts as the whole surface in surface pixels, using the parked size while the bitmap
  // is let go.
  canvas->d2d.clip = D2D1::RectF(0, 0, float(width), float(height));
  ++surface->canvases;
  return canvas;
}

void CanvasDestroy(BackendCanvas* canvas) {
  if (canvas == nullptr) return;
  // The last canvas done with a surface puts its drawing into the pixels.
  if (--canvas->surface->canvases == 0) SurfaceFlush(canvas->surface);
  delete canvas;
}

void CanvasSave(BackendCanvas* canvas) {
  if (canvas == nullptr) return;
  const D2DCanvas& c = canvas->d2d;
  // Only origin and clip are saved; CanvasRestore never undoes drawn pixels.
  canvas->saved.push_back(CanvasState{c.originX, c.originY, c.clip, c.clipRects});
}

void CanvasRestore(BackendCanvas* canvas) {
  // A restore with nothing saved does nothing, so an extra restore keeps the current state.
  if (canvas == nullptr || canvas->saved.empty()) return;
  CanvasState state = std::move(canvas->saved.back());
  canvas->saved.pop_back();
  canvas->d2d.originX = state.originX;
  canvas->d2d.originY = state.originY;
  canvas->d2d.clip = state.clip;
  canvas->d2d.clipRects = std::move(state.clipRects);
}

void CanvasTranslate(BackendCanvas* canvas, double dx, double dy) {
  if (canvas == nullptr) return;
  // Translations accumulate in the origin, while the clip stays in surface pixels.
  canvas->d2d.originX += float(dx);
  canvas->d2d.originY += float(dy);
}

void CanvasClipRect(BackendCanvas* canvas, double left, double top, double right, double bottom) {
  if (canvas == nullptr) return;
  // The box is given in the translated coordinates, so the current origin is passed with it.
  SetCanvasView(&canvas->d2d, canvas->d2d.originX, canvas->d2d.originY,
                BoxOf(left, top, right, bottom));
}

void CanvasClipRects(BackendCanvas* canvas, const BackendRect* rects, int32_t count) {
  // Null rectangles with a positive count are refused. A count of zero goes on with an empty list.
  if (canvas == nullptr || (rects == nullptr && count > 0)) return;
  // Each drawing is repeated once per rectangle: overlapping ones would
  // blend their shared pixels twice, so they are made disjoint first.
  Region region;
  for (int32_t i = 0; i < count; ++i) RegionAddRect(region, rects[i]);
  std::vector<D2D1_RECT_F> boxes;
  boxes.reserve(region.rects.size());
  for (const BackendRect& r : region.rects)
    boxes.push_back(D2D1::RectF(float(r.x), float(r.y), float(r.x) + float(r.width),
                                float(r.y) + float(r.height)));
  ClipToRects(&canvas->d2d, boxes.data(), int32_t(boxes.size()));
}

void CanvasClipExtents(BackendCanvas* canvas, double* left, double* top, double* right,
                       double* bottom) {
  if (canvas == nullptr) return;
  const D2DCanvas& c = canvas->d2d;
  // Subtracting the origin turns the stored clip back into the caller's translated coordinates; a
  // clip left of 50 with origin 20 reports 30.
  if (left != nullptr) *left = c.clip.left - c.originX;
  if (top != nullptr) *top = c.clip.top - c.originY;
  if (right != nullptr) *right = c.clip.right - c.originX;
  if (bottom != nullptr) *bottom = c.clip.bottom - c.originY;
}

void CanvasClear(BackendCanvas* canvas, uint32_t argb) {
  // A canvas that cannot open its surface clears nothing.
  if (D2DCanvas* c = Drawing(canvas)) ClearClip(c, argb);
}

void FillRect(BackendCanvas* canvas, double left, double top, double right, double bottom,
              const BackendPaint& paint) {
  // Each shape call follows the same order: open the surface, convert the paint, normalise the
  // box, then draw.
  D2DCanvas* c = Drawing(canvas);
  if (c == nullptr) return;
  D2DBrushPaint brushPaint = BrushPaintOf(paint);
  FillBox(c, &brushPaint, BoxOf(left, top, right, bottom));
}

void FillRoundedRect(BackendCanvas* canvas, double left, double top, double right, double bottom,
                     double rx, double ry, const BackendPaint& paint) {
  D2DCanvas* c = Drawing(canvas);
  if (c == nullptr) return;
  D2DBrushPaint brushPaint = BrushPaintOf(paint);
  FillRoundedBox(c, &brushPaint, BoxOf(left, top, right, bottom), float(rx), float(ry));
}

void StrokeRect(BackendCanvas* canvas, double left, double top, double right, double bottom,
                double width, const BackendPaint& paint) {
  D2DCanvas* c = Drawing(canvas);
  if (c == nullptr) return;
  D2DBrushPaint brushPaint = BrushPaintOf(paint);
  StrokeBox(c, &brushPaint, BoxOf(left, top, right, bottom), float(width));
}

void FillEllipse(BackendCanvas* canvas, double left, double top, double right, double bottom,
                 const BackendPaint& paint) {
  D2DCanvas* c = Drawing(canvas);
  if (c == nullptr) return;
  D2DBrushPaint brushPaint = BrushPaintOf(paint);
  FillEllipseInBox(c, &brushPaint, BoxOf(left, top, right, bottom));
}

void DrawLine(BackendCanvas* canvas, double x0, double y0, double x1, double y1, double width,
              const BackendPaint& paint) {
  D2DCanvas* c = Drawing(canvas);
  if (c == nullptr) return;
  D2DBrushPaint brushPaint = BrushPaintOf(paint);
  // Line ends are not normalised, so the segment keeps its direction.
  DrawSegment(c, &brushPaint, float(x0), float(y0), float(x1), float(y1), float(width));
}

}  // namespace

void FillDrawingOps(BackendOps* ops) {
  // Only the drawing share of the record is filled here; the other parts fill theirs.
  ops->SurfaceCreate = SurfaceCreate;
  ops->SurfaceDestroy = SurfaceDestroy;
  ops->SurfacePixels = SurfacePixels;
  ops->CanvasCreate = CanvasCreate;
  ops->CanvasDestroy = CanvasDestroy;
  ops->CanvasSave = CanvasSave;
  ops->CanvasRestore = CanvasRestore;
  ops->CanvasTranslate = CanvasTranslate;
  ops->CanvasClipRect = CanvasClipRect;
  ops->CanvasClipRects = CanvasClipRects;
  ops->CanvasClipExtents = CanvasClipExtents;
  ops->CanvasClear = CanvasClear;
  ops->FillRect = FillRect;
  ops->FillRoundedRect = FillRoundedRect;
  ops->StrokeRect = StrokeRect;
  ops->FillEllipse = FillEllipse;
  ops->DrawLine = DrawLine;
}

}  // namespace exdui::win32
