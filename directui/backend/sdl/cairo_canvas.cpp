// Surfaces, canvases and shapes on Cairo. Every shape saves and restores the
// context's state around what it draws, so a canvas keeps only the clips and
// translations the core gives it.
#include "directui/backend/sdl/cairo_canvas.h"

#include <algorithm>

#include "directui/backend/sdl/sdl_picture.h"

namespace exdui {
namespace {

// Makes the paint the source of the context. False when it would paint
// nothing (fully transparent, or a transform that cannot be undone).
bool UsePaint(cairo_t* cr, const BackendPaint& paint) {
  // A colour whose alpha byte is zero, such as 0x00FFFFFF, paints nothing, so the caller skips the
  // whole shape.
  if (paint.picture == nullptr) {
    if ((paint.color >> 24) == 0) return false;
    SetSourceArgb(cr, paint.color);
    return true;
  }
  // Cairo's pattern matrix maps canvas space into the picture, the inverse
  // of the brush's transform.
  const BackendMatrix& m = paint.transform;
  cairo_matrix_t toPicture;
  // cairo_matrix_init takes xx, yx, xy, yy, x0, y0 in that order, the same order the BackendMatrix
  // fields are read here.
  cairo_matrix_init(&toPicture, m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
  // A transform that squashes the plane to a line or a point has no inverse, so the paint is
  // refused rather than drawn with a broken pattern.
  if (cairo_matrix_invert(&toPicture) != CAIRO_STATUS_SUCCESS) return false;
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(paint.picture->surface);
  cairo_pattern_set_matrix(pattern, &toPicture);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  // Outside the picture its edge pixels continue, as a clamping bitmap brush does.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pattern);
  // cairo_set_source keeps its own reference to the pattern, so dropping this one does not free it
  // before the fill.
  cairo_pattern_destroy(pattern);
  return true;
}

// A rectangle with elliptic corners of radii rx, ry (each at most half the side).
void RoundedRectPath(cairo_t* cr, double left, double top, double right, double bottom, double rx,
                     double ry) {
  // A radius larger than half the side is cut down. For left 0 and right 10, an rx of 8 becomes 5,
  // so the two top curves meet with no straight part between them.
  rx = std::clamp(rx, 0.0, (right - left) / 2);
  ry = std::clamp(ry, 0.0, (bottom - top) / 2);
  cairo_new_path(cr);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    return;
  }
  // Control-point distance of the cubic Bézier closest to a quarter ellipse.
  constexpr double k = 0.5522847498;
  // The control points sit k times the radius along the tangent. For rx 10, kx is about 5.52.
  const double kx = rx * k, ky = ry * k;
  cairo_move_to(cr, left + rx, top);
  cairo_line_to(cr, right - rx, top);
  cairo_curve_to(cr, right - rx + kx, top, right, top + ry - ky, right, top + ry);
  cairo_line_to(cr, right, bottom - ry);
  cairo_curve_to(cr, right, bottom - ry + ky, right - rx + kx, bottom, right - rx, bottom);
  cairo_line_to(cr, left + rx, bottom);
  cairo_curve_to(cr, left + rx - kx, bottom, left, bottom - ry + ky, left, bottom - ry);
  cairo_line_to(cr, left, top + ry);
  cairo_curve_to(cr, left, top + ry - ky, left + rx - kx, top, left + rx, top);
  cairo_close_path(cr);
}

}  // namespace

void SetSourceArgb(cairo_t* cr, uint32_t argb) {
  // Cairo takes straight, not premultiplied, components from 0 to 1. For 0x80FF0000 this sets red
  // 1.0, green 0, blue 0 and alpha 128/255, about 0.502.
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
}

BackendSurface* CairoSurfaceCreate(int32_t width, int32_t height) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return new BackendSurface{surface};
}

void CairoSurfaceDestroy(BackendSurface* surface) {
  if (surface == nullptr) return;
  cairo_surface_destroy(surface->surface);
  delete surface;
}

const uint32_t* CairoSurfacePixels(BackendSurface* surface, int32_t* width, int32_t* height,
                                   int32_t* stride) {
  if (surface == nullptr) return nullptr;
  // The flush moves any drawing Cairo still holds into the pixel memory before the caller reads
  // it.
  cairo_surface_flush(surface->surface);
  if (width != nullptr) *width = cairo_image_surface_get_width(surface->surface);
  if (height != nullptr) *height = cairo_image_surface_get_height(surface->surface);
  // The stride is in bytes per row and can exceed width * 4, so rows must be stepped by stride and
  // not by width.
  if (stride != nullptr) *stride = cairo_image_surface_get_stride(surface->surface);
  return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface->surface));
}

BackendCanvas* CairoCanvasCreate(BackendSurface* surface) {
  if (surface == nullptr) return nullptr;
  cairo_t* cr = cairo_create(surface->surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return nullptr;
  }
  return new BackendCanvas{cr};
}

void CairoCanvasDestroy(BackendCanvas* canvas) {
  if (canvas == nullptr) return;
  cairo_destroy(canvas->cr);
  delete canvas;
}

void CairoCanvasSave(BackendCanvas* canvas) {
  if (canvas != nullptr) cairo_save(canvas->cr);
}

void CairoCanvasRestore(BackendCanvas* canvas) {
  if (canvas != nullptr) cairo_restore(canvas->cr);
}

void CairoCanvasTranslate(BackendCanvas* canvas, double dx, double dy) {
  if (canvas != nullptr) cairo_translate(canvas->cr, dx, dy);
}

void CairoCanvasClipRect(BackendCanvas* canvas, double left, double top, double right,
                         double bottom) {
  if (canvas == nullptr) return;
  cairo_new_path(canvas->cr);
  // A reversed rectangle gets zero width or height and clips everything out. The new clip
  // intersects the one already in place.
  cairo_rectangle(canvas->cr, left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
  cairo_clip(canvas->cr);
}

void CairoCanvasClipRects(BackendCanvas* canvas, const BackendRect* rects, int32_t count) {
  if (canvas == nullptr) return;
  cairo_t* cr = canvas->cr;
  cairo_matrix_t saved;
  cairo_get_matrix(cr, &saved);
  // The rectangles are taken in device pixels, so the identity matrix keeps the canvas's
  // translations from shifting them. The saved matrix is put back once the clip is set.
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  for (int32_t i = 0; i < count; ++i)
    cairo_rectangle(cr, rects[i].x, rects[i].y, rects[i].width, rects[i].height);
  // One clip over all the rectangles admits their union. When count is 0 the path is empty and
  // nothing stays drawable.
  cairo_clip(cr);
  cairo_set_matrix(cr, &saved);
}

void CairoCanvasClipExtents(BackendCanvas* canvas, double* left, double* top, double* right,
                            double* bottom) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // The extents are in the current user space, so they include translations. With a null canvas
  // the caller gets all zeros.
  if (canvas != nullptr) cairo_clip_extents(canvas->cr, &x1, &y1, &x2, &y2);
  *left = x1;
  *top = y1;
  *right = x2;
  *bottom = y2;
}

void CairoCanvasClear(BackendCanvas* canvas, uint32_t argb) {
  if (canvas == nullptr) return;
  cairo_t* cr = canvas->cr;
  cairo_save(cr);
  // SOURCE replaces each pixel inside the clip, alpha included, instead of blending over it. This
  // lets a transparent colour actually clear the pixels.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetSourceArgb(cr, argb);
  cairo_paint(cr);
  cairo_restore(cr);
}

void CairoFillRect(BackendCanvas* canvas, double left, double top, double right, double bottom,
                   const BackendPaint& paint) {
  if (canvas == nullptr) return;
  cairo_t* cr = canvas->cr;
  // Saving before UsePaint means the source it sets is dropped again by the restore, even when
  // nothing is filled.
  cairo_save(cr);
  if (UsePaint(cr, paint)) {
    cairo_new_path(cr);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void CairoFillRoundedRect(BackendCanvas* canvas, double left, double top, double right,
                          double bottom, double rx, double ry, const BackendPaint& paint) {
  if (canvas == nullptr) return;
  cairo_t* cr = canvas->cr;
  cairo_save(cr);
  if (UsePaint(cr, paint)) {
    RoundedRectPath(cr, left, top, right, bottom, rx, ry);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void CairoStrokeRect(BackendCanvas* canvas, double left, double top, double right, double bottom,
                     double width, const BackendPaint& paint) {
  if (canvas == nullptr) return;
  cairo_t* cr = canvas->cr;
  cairo_save(cr);
  if (UsePaint(cr, paint)) {
    cairo_new_path(cr);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    // Width, join and dash are set each time, so the stroke never depends on what the context held
    // before. The line straddles the edges, half of its width on each side.
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void CairoFillEllipse(BackendCanvas* canvas, double left, double top, double right, double bottom,
                      const BackendPaint& paint) {
  // With radii of half the width and height, the rounded rectangle is four Bézier quarter arcs
  // meeting at the edge midpoints. For (0, 0, 20, 10) the radii are 10 and 5.
  CairoFillRoundedRect(canvas, left, top, right, bottom, (right - left) / 2, (bottom - top) / 2,
                       paint);
}

void CairoDrawLine(BackendCanvas* canvas, double x0, double y0, double x1, double y1, double width,
                   const BackendPaint& paint) {
  if (canvas == nullptr) return;
  cairo_t* cr = canvas->cr;
  cairo_save(cr);
  if (UsePaint(cr, paint)) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace exdui
