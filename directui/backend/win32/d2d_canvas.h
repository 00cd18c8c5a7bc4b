// Shapes drawn with Direct2D: fills, outlines and rounded rectangles with a
// solid or picture brush, clipped and moved to an object's origin.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "directui/backend/win32/d2d_surface.h"

namespace exdui::win32 {

// A decoded picture: premultiplied BGRA pixels in plain memory (one
// 0xAARRGGBB word a pixel, row after row), and the Direct2D copy made for the
// last target that drew it. Only that copy is a COM object, so a picture can
// outlive the backend's factories and be drawn again once they are back.
struct D2DPicture {
  std::vector<uint32_t> pixels;
  int32_t width = 0;
  int32_t height = 0;
  ComRef<ID2D1Bitmap> drawn;
  uint64_t drawnFor = 0;  // serial of the target `drawn` belongs to
};

// A brush as the library describes it: a colour, or a picture whose top-left
// corner sits at the brush origin, its edge pixels continuing outside, moved
// by the transform (x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy).
struct D2DBrushPaint {
  uint32_t color = 0;  // 0xAARRGGBB, for a solid brush
  D2DPicture* picture = nullptr;
  D2D1_MATRIX_3X2_F transform = D2D1::Matrix3x2F::Identity();
};

// A canvas: the surface being drawn (between BeginDraw and EndDraw), the
// origin of the object painted and the clip, both in surface pixels.
struct D2DCanvas {
  D2DSurface* surface = nullptr;
  float originX = 0, originY = 0;
  D2D1_RECT_F clip{0, 0, 0, 0};
  // When the clip is a union of rectangles: the rectangles, which never
  // overlap, in surface pixels; `clip` is their bounding box, later perhaps
  // narrowed by a clip rectangle.
  std::vector<D2D1_RECT_F> clipRects;
};

// Runs draw(target) with the canvas's origin in force, once for each
// rectangle of its clip, clipped to it. Direct2D clips only to one
// axis-aligned rectangle at a time (wine has no geometric mask layers).
template <class Draw>
void DrawClipped(D2DCanvas* canvas, Draw draw) {
  ID2D1RenderTarget* target = canvas->surface->target.Get();
  target->SetTransform(D2D1::Matrix3x2F::Translation(canvas->originX, canvas->originY));
  auto once = [&](const D2D1_RECT_F& r) {
    const D2D1_RECT_F cut{std::max(r.left, canvas->clip.left), std::max(r.top, canvas->clip.top),
                          std::min(r.right, canvas->clip.right),
                          std::min(r.bottom, canvas->clip.bottom)};
    if (cut.right <= cut.left || cut.bottom <= cut.top) return;
    target->PushAxisAlignedClip(D2D1::RectF(cut.left - canvas->originX, cut.top - canvas->originY,
                                            cut.right - canvas->originX,
                                            cut.bottom - canvas->originY),
                                D2D1_ANTIALIAS_MODE_ALIASED);
    draw(target);
    target->PopAxisAlignedClip();
  };
  if (canvas->clipRects.empty()) {
    once(canvas->clip);
  } else {
    for (const D2D1_RECT_F& r : canvas->clipRects) once(r);
  }
}

// The picture's pixels as a bitmap of the target; false when Direct2D refuses.
bool MakeTargetBitmap(ID2D1RenderTarget* target, const D2DPicture& picture, ID2D1Bitmap** bitmap);

struct Box {
  float left, top, right, bottom;  // in order: left <= right, top <= bottom
};

// Begins drawing on the whole surface (origin 0, clip the surface).
D2DCanvas BeginCanvas(D2DSurface* surface);
// Ends drawing; false when Direct2D reports that the target failed.
bool EndCanvas(D2DCanvas* canvas);
// Moves the origin and narrows the clip (given in the new origin's coordinates).
void SetCanvasView(D2DCanvas* canvas, float originX, float originY, const Box& clipLocal);
// Narrows the clip to its meeting with the union of rectangles given in
// surface pixels, which must not overlap (a drawing is repeated for each
// rectangle of the clip).
void ClipToRects(D2DCanvas* canvas, const D2D1_RECT_F* rects, int32_t count);
// True when nothing of the box, grown by margin, lies inside the clip.
bool OutsideCanvasClip(const D2DCanvas& canvas, const Box& box, float margin);

// The drawing calls; a brush that paints nothing (alpha 0) draws nothing.
void FillBox(D2DCanvas* canvas, D2DBrushPaint* brush, const Box& box);
// The line is centred on the edges, with mitred corners.
void StrokeBox(D2DCanvas* canvas, D2DBrushPaint* brush, const Box& box, float width);
// Elliptic corners of radii rx, ry, each at most half the side; 0 or less
// gives square corners.
void FillRoundedBox(D2DCanvas* canvas, D2DBrushPaint* brush, const Box& box, float rx, float ry);

void FillEllipseInBox(D2DCanvas* canvas, D2DBrushPaint* brush, const Box& box);
void DrawSegment(D2DCanvas* canvas, D2DBrushPaint* brush, float x0, float y0, float x1, float y1,
                 float width);
// Replaces every pixel inside the clip with the colour, without blending.
void ClearClip(D2DCanvas* canvas, uint32_t argb);

// The colour as Direct2D takes it (straight alpha, 0..1 channels).
D2D1_COLOR_F ColorFromArgb(uint32_t argb);

}  // namespace exdui::win32
