/*
 * Draws shapes onto a D2DCanvas between BeginCanvas and EndCanvas. Each drawing call skips a box
 * lying wholly outside the clip and gets a brush from MakeBrush. That brush is the surface's one
 * solid brush, recoloured, or a bitmap brush over the picture's target bitmap, which is remade
 * when the surface serial changes. The call then hands the shape to DrawClipped, which repeats it
 * at the canvas origin for each clip rectangle. SetCanvasView moves the origin and narrows the
 * clip, and ClipToRects splits the clip into rectangles, both feeding what DrawClipped reads.
 */
#include "directui/backend/win32/d2d_canvas.h"

#include <algorithm>
#include <vector>

namespace exdui::win32 {
namespace {

// Makes a Direct2D brush on the canvas's target for the colour or picture to
// paint with; empty when it paints nothing.
ComRef<ID2D1Brush> MakeBrush(D2DCanvas* canvas, D2DBrushPaint* brushPaint) {
  ID2D1RenderTarget* target = canvas->surface->target.Get();
  ComRef<ID2D1Brush> made;
  if (brushPaint->picture == nullptr) {
    // A colour with alpha 0 gives an empty brush, so every drawing call returns without touching
    // the target.
    if ((brushPaint->color >> 24) == 0) return made;
    ID2D1SolidColorBrush* solid = SolidBrush(canvas->surface, brushPaint->color);
    if (solid == nullptr) return made;
    // SolidBrush hands back the surface's own brush with no added reference, so one is added here
    // for the returned ComRef to release.
    solid->AddRef();
    return ComRef<ID2D1Brush>(solid);
  }
  // A transform that cannot be undone would paint the picture squashed flat.
  if (!D2D1::Matrix3x2F::ReinterpretBaseType(&brushPaint->transform)->IsInvertible()) return made;
  D2DPicture* picture = brushPaint->picture;
  // The bitmap belongs to one target: a picture last drawn on the surface with serial 3 gets a new
  // bitmap when drawn on serial 5.
  if (!picture->drawn || picture->drawnFor != canvas->surface->serial) {
    if (!MakeTargetBitmap(target, *picture, picture->drawn.Out())) return made;
    picture->drawnFor = canvas->surface->serial;
  }
  // Clamping continues the edge pixels outside the picture.
  const D2D1_BITMAP_BRUSH_PROPERTIES properties = D2D1::BitmapBrushProperties(
      D2D1_EXTEND_MODE_CLAMP, D2D1_EXTEND_MODE_CLAMP, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
  ComRef<ID2D1BitmapBrush> bitmapBrush;
  if (FAILED(target->CreateBitmapBrush(picture->drawn.Get(), properties, bitmapBrush.Out())))
    return made;
  bitmapBrush->SetTransform(brushPaint->transform);
  // bitmapBrush drops its reference on return, so the returned ComRef needs one of its own.
  bitmapBrush->AddRef();
  return ComRef<ID2D1Brush>(bitmapBrush.Get());
}

D2D1_RECT_F RectOf(const Box& box) { return D2D1::RectF(box.left, box.top, box.right, box.bottom); }

}  // namespace

bool MakeTargetBitmap(ID2D1RenderTarget* target, const D2DPicture& picture, ID2D1Bitmap** bitmap) {
  // Negative sides count as zero, and the pixel count must match exactly: a 4 by 3 picture needs
  // 12 words.
  const size_t count = size_t(std::max(picture.width, 0)) * size_t(std::max(picture.height, 0));
  if (count == 0 || picture.pixels.size() != count) return false;
  const D2D1_BITMAP_PROPERTIES properties = D2D1::BitmapProperties(
      D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
  // Rows are packed, so the stride is the width times 4 bytes.
  return SUCCEEDED(target->CreateBitmap(D2D1::SizeU(UINT32(picture.width), UINT32(picture.height)),
                                        picture.pixels.data(), UINT32(picture.width) * 4,
                                        properties, bitmap));
}

void ClipToRects(D2DCanvas* canvas, const D2D1_RECT_F* rects, int32_t count) {
  // The clip so far as rectangles, each cut by the clip rectangle given since.
  std::vector<D2D1_RECT_F> current = canvas->clipRects;
  // With no rectangles held, the clip is the single rectangle canvas->clip.
  if (current.empty()) current.push_back(canvas->clip);
  // Pairs of disjoint rectangles meet in disjoint rectangles.
  std::vector<D2D1_RECT_F> kept;
  // Starting empty at the clip's corner means that when nothing is kept the clip becomes
  // zero-sized, so every later box counts as outside.
  D2D1_RECT_F bounds{canvas->clip.left, canvas->clip.top, canvas->clip.left, canvas->clip.top};
  for (const D2D1_RECT_F& have : current) {
    for (int32_t i = 0; i < count; ++i) {
      // Each piece is also cut by canvas->clip, keeping any narrowing since. For example, have
      // (0,0,100,100), given (50,20,200,60) and clip (0,0,80,100) give (50,20,80,60).
      const D2D1_RECT_F r{std::max({have.left, rects[i].left, canvas->clip.left}),
                          std::max({have.top, rects[i].top, canvas->clip.top}),
                          std::min({have.right, rects[i].right, canvas->clip.right}),
                          std::min({have.bottom, rects[i].bottom, canvas->clip.bottom})};
      // The negated tests also drop a piece whose edges are NaN.
      if (!(r.right > r.left) || !(r.bottom > r.top)) continue;
      bounds = kept.empty() ? r
                            : D2D1::RectF(std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                                          std::max(bounds.right, r.right),
                                          std::max(bounds.bottom, r.bottom));
      kept.push_back(r);
    }
  }
  canvas->clip = bounds;
  // One rectangle is the clip itself.
  if (kept.size() <= 1) kept.clear();
  canvas->clipRects = std::move(kept);
}

D2D1_COLOR_F ColorFromArgb(uint32_t argb) {
  return D2D1::ColorF(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                      (argb & 0xFF) / 255.0f, (argb >> 24) / 255.0f);
}

D2DCanvas BeginCanvas(D2DSurface* surface) {
  D2DCanvas canvas;
  canvas.surface = surface;
  canvas.clip = D2D1::RectF(0, 0, float(surface->width), float(surface->height));
  surface->target->BeginDraw();
  surface->target->SetTransform(D2D1::Matrix3x2F::Identity());
  return canvas;
}

bool EndCanvas(D2DCanvas* canvas) {
  if (canvas->surface == nullptr) return false;
  const HRESULT result = canvas->surface->target->EndDraw();
  // A null surface marks the canvas as ended, so a second EndCanvas returns false without calling
  // EndDraw.
  canvas->surface = nullptr;
  return SUCCEEDED(result);
}

void SetCanvasView(D2DCanvas* canvas, float originX, float originY, const Box& clipLocal) {
  const D2D1_RECT_F old = canvas->clip;
  canvas->originX = originX;
  canvas->originY = originY;
  // Origin (10,20), local clip (0,0,50,50) and old clip (0,0,40,100) give (10,20,40,70).
  canvas->clip = D2D1::RectF(std::max(old.left, originX + clipLocal.left),
                             std::max(old.top, originY + clipLocal.top),
                             std::min(old.right, originX + clipLocal.right),
                             std::min(old.bottom, originY + clipLocal.bottom));
  // An empty meeting collapses to zero width or height instead of inverting, so OutsideCanvasClip
  // rejects every box.
  canvas->clip.right = std::max(canvas->clip.right, canvas->clip.left);
  canvas->clip.bottom = std::max(canvas->clip.bottom, canvas->clip.top);
}

bool OutsideCanvasClip(const D2DCanvas& canvas, const Box& box, float margin) {
  // The clip is moved into the origin's coordinates, the ones boxes are given in.
  const float x1 = canvas.clip.left - canvas.originX, x2 = canvas.clip.right - canvas.originX;
  const float y1 = canvas.clip.top - canvas.originY, y2 = canvas.clip.bottom - canvas.originY;
  // A box only touching a clip edge counts as outside.
  return box.right + margin <= x1 || box.left - margin >= x2 || box.bottom + margin <= y1 ||
         box.top - margin >= y2;
}

void FillBox(D2DCanvas* canvas, D2DBrushPaint* brush, const Box& box) {
  // Whatever lies outside the clip costs no Direct2D call at all.
  if (OutsideCanvasClip(*canvas, box, 0)) return;
  ComRef<ID2D1Brush> paint = MakeBrush(canvas, brush);
  if (!paint) return;
  DrawClipped(canvas, [&](ID2D1RenderTarget* t) { t->FillRectangle(RectOf(box), paint.Get()); });
}

void StrokeBox(D2DCanvas* canvas, D2DBrushPaint* brush, const Box& box, float width) {
  // The margin is half the width because the line straddles the edges.
  if (OutsideCanvasClip(*canvas, box, width / 2)) return;
  ComRef<ID2D1Brush> paint = MakeBrush(canvas, brush);
  if (!paint || width <= 0) return;
  // Direct2D's default stroke is solid with mitred joins.
  DrawClipped(canvas,
          [&](ID2D1RenderTarget* t) { t->DrawRectangle(RectOf(box), paint.Get(), width, nullptr); });
}

void FillRoundedBox(D2DCanvas* canvas, D2DBrushPaint* brush, const Box& box, float rx, float ry) {
  if (OutsideCanvasClip(*canvas, box, 0)) return;
  ComRef<ID2D1Brush> paint = MakeBrush(canvas, brush);
  if (!paint) return;
  // Radii are cut to half the side: on a 40 by 10 box, rx 30 becomes 20 and ry 8 becomes 5.
  rx = std::clamp(rx, 0.0f, (box.right - box.left) / 2);
  ry = std::clamp(ry, 0.0f, (box.bottom - box.top) / 2);
  DrawClipped(canvas, [&](ID2D1RenderTarget* t) {
    // A zero radius on either axis gives square corners.
    if (rx <= 0 || ry <= 0)
      t->FillRectangle(RectOf(box), paint.Get());
    else
      t->FillRoundedRectangle(D2D1::RoundedRect(RectOf(box), rx, ry), paint.Get());
  });
}

void FillEllipseInBox(D2DCanvas* canvas, D2DBrushPaint* brush, const Box& box) {
  if (OutsideCanvasClip(*canvas, box, 0)) return;
  ComRef<ID2D1Brush> paint = MakeBrush(canvas, brush);
  if (!paint) return;
  const D2D1_ELLIPSE ellipse = D2D1::Ellipse(
      D2D1::Point2F((box.left + box.right) / 2, (box.top + box.bottom) / 2),
      (box.right - box.left) / 2, (box.bottom - box.top) / 2);
  DrawClipped(canvas, [&](ID2D1RenderTarget* t) { t->FillEllipse(ellipse, paint.Get()); });
}

void DrawSegment(D2DCanvas* canvas, D2DBrushPaint* brush, float x0, float y0, float x1, float y1,
                 float width) {
  // A segment has no box, so no early test against the clip; only DrawClipped's clips bound it.
  ComRef<ID2D1Brush> paint = MakeBrush(canvas, brush);
  if (!paint || width <= 0) return;
  DrawClipped(canvas, [&](ID2D1RenderTarget* t) {
    t->DrawLine(D2D1::Point2F(x0, y0), D2D1::Point2F(x1, y1), paint.Get(), width);
  });
}

void ClearClip(D2DCanvas* canvas, uint32_t argb) {
  // Clear replaces pixels, within the axis-aligned clip only.
  DrawClipped(canvas, [&](ID2D1RenderTarget* t) { t->Clear(ColorFromArgb(argb)); });
}

}  // namespace exdui::win32
